// Whole-file reading and replacing for the settings files (ofFilePlace,
// declared in ofFileUtils.h). Nothing here ever opens what is not a regular
// file: a FIFO would block the program, a device could swallow the text.
// Every call after the resolution works relative to the folder held open,
// so the path is looked up once per load or save.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "ofFileUtils.h"

std::function<void(int fd)> ofFilePlace::watchTemporary;

namespace {

// Symbolic links followed before a path counts as a loop, as the kernel does.
constexpr int maxLinks = 40;
// A sweep for leftovers reads at most this many folder entries and removes
// at most this many files, so that a folder of a million entries costs a
// save a few milliseconds at most: more leftovers than that go over the next
// saves, and in a folder of more entries those past the first ones stay.
constexpr int maxSweptEntries = 10000;
constexpr int maxRemovedLeftovers = 100;
// The file's access ACL: copied as the kernel stores it.
const char* const aclAttribute = "system.posix_acl_access";

// Writes all of it, through short writes and interruptions.
int writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += size_t(n);
    }
    return 0;
}

// Opens a folder relative to another one (or the working folder), readable
// when possible, for listing it and syncing it; else for lookups only.
int openFolder(int at, const std::string& path) {
    const char* p = path.empty() ? "." : path.c_str();
    int fd = openat(at, p, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = openat(at, p, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// Why an entry that exists cannot be replaced by a file.
int notAFile(const struct stat& st) { return S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP; }

// A process by its start time since boot, in clock ticks (field 22 of
// /proc/PID/stat), so that a process id used again names another process;
// 0 when it cannot be read.
unsigned long long startTime(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t paren = stat.rfind(')');  // the command name may hold anything
    if (paren == std::string::npos) return 0;
    const char* p = stat.c_str() + paren + 1;
    for (int field = 2; field < 22 && *p; ++p)
        if (*p == ' ') ++field;
    return std::strtoull(p, nullptr, 10);
}

// Whether the process that made a temporary file has ended: no process has
// its id, or the one that has it started at another time. One that cannot be
// told apart (no /proc) counts as running.
bool hasEnded(pid_t pid, unsigned long long started) {
    if (pid <= 0) return false;
    if (kill(pid, 0) != 0) return errno == ESRCH;
    const unsigned long long now = startTime(pid);
    return now != 0 && started != 0 && now != started;
}

// Whether a save still holds the lock on its temporary file (it holds it
// from the file's creation until the file is renamed or removed). Asked
// where the start time says the process has ended: that can also be a
// running process whose own /proc reads otherwise (an emulator's).
bool lockedBySave(int folder, const char* temporary) {
    const int fd = openat(folder, temporary, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return locked;
}

// Temporary names: ".of~" and a hash of the file's name, so that they stay
// short for any name the file system allows and a sweep can tell this
// file's own from others'; then the process id, its start time and a number
// of its own, so that no two processes, nor two saves of one, share a name.
std::string hashOfName(const std::string& name) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)h);
    return hex;
}

std::string temporaryPrefix(const std::string& name) { return ".of~" + hashOfName(name) + "."; }

std::string temporaryName(const std::string& name) {
    static std::atomic<uint64_t> counter{[] {
        uint64_t seed = 0;
        if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed) seed = uint64_t(time(nullptr)) << 20;
        return seed;
    }()};
    const pid_t pid = getpid();
    char tail[64];
    std::snprintf(tail, sizeof tail, "%d.%llu.%llx", int(pid), startTime(pid), (unsigned long long)counter++);
    return temporaryPrefix(name) + tail;
}

// Removes the temporary files of this name that processes which ended left
// behind; nothing else: not another file's, not a running save's, nothing
// that is not a regular file.
void removeLeftovers(int folder, const std::string& name) {
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = fdopendir(listing);
    if (!dir) {
        close(listing);
        return;
    }
    const std::string prefix = temporaryPrefix(name);
    int removed = 0;
    for (int seen = 0; seen < maxSweptEntries && removed < maxRemovedLeftovers; ++seen) {
        const struct dirent* entry = readdir(dir);
        if (!entry) break;
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        int pid = 0;
        unsigned long long started = 0, number = 0;
        char end = 0;
        if (std::sscanf(entry->d_name + prefix.size(), "%d.%llu.%llx%c", &pid, &started, &number, &end) != 3)
            continue;
        struct stat st;
        if (fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (hasEnded(pid_t(pid), started) && !lockedBySave(folder, entry->d_name) &&
            unlinkat(folder, entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
}

// The mode a plain create gives a new file: 0666 less the umask, read
// without changing it where the system tells it.
mode_t createMode() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Umask:", 0) == 0) return 0666 & ~mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    const mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// The old file's owner, ACL and mode on the new one, in the order that keeps
// them: a change of owner clears the set-id bits, and a new ACL sets the
// group bits. When the owner cannot be given (no root), the group still is
// where this process belongs to it.
int takeOver(int fd, const struct stat& old, const std::vector<char>& acl) {
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0 &&
        errno == EPERM && fchown(fd, uid_t(-1), old.st_gid) != 0) {
        // Neither: the file is this process's, as a new one would be.
    }
    if (!acl.empty() && fsetxattr(fd, aclAttribute, acl.data(), acl.size(), 0) != 0) return errno;
    return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// The old file's access ACL, or nothing when it has none.
int readAcl(int fd, std::vector<char>& acl) {
    for (;;) {
        const ssize_t size = fgetxattr(fd, aclAttribute, nullptr, 0);
        if (size < 0) return errno == ENODATA || errno == ENOTSUP ? 0 : errno;
        acl.resize(size_t(size));
        const ssize_t got = fgetxattr(fd, aclAttribute, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(size_t(got));
            return 0;
        }
        if (errno != ERANGE) return errno;  // grown meanwhile: again
    }
}

}  // namespace

ofFilePlace::ofFilePlace(const std::string& path) {
    // Each step splits the path into its folder and last name, opens the
    // folder relative to the one before and looks at the name without
    // following it: a link gives the next path, relative to its own folder.
    std::string next = path;
    int at = AT_FDCWD;
    for (int links = 0; error == 0; ++links) {
        if (next.empty()) {
            error = ENOENT;
            break;
        }
        const size_t slash = next.rfind('/');
        const std::string folderPath = slash == std::string::npos ? "" : slash == 0 ? "/" : next.substr(0, slash);
        name = slash == std::string::npos ? next : next.substr(slash + 1);
        const int fd = openFolder(at, folderPath);
        const int openError = errno;
        if (at != AT_FDCWD) close(at);
        at = AT_FDCWD;
        if (fd < 0) {
            error = openError;
            break;
        }
        if (name.empty() || name == "." || name == "..") {
            close(fd);
            error = EISDIR;
            break;
        }
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
            folder = fd;  // a file, a new file, or an entry that is none (refused when used)
            break;
        }
        if (links == maxLinks) {
            close(fd);
            error = ELOOP;
            break;
        }
        std::vector<char> target(size_t(st.st_size) + 2);
        const ssize_t n = readlinkat(fd, name.c_str(), target.data(), target.size());
        if (n < 0 || size_t(n) >= target.size()) {  // replaced meanwhile by a longer link
            error = n < 0 ? errno : EAGAIN;
            close(fd);
            break;
        }
        next.assign(target.data(), size_t(n));
        at = fd;
    }
    if (error) name.clear();
}

ofFilePlace::~ofFilePlace() {
    if (folder >= 0) close(folder);
}

int ofFilePlace::read(std::string& contents, size_t maxBytes) const {
    if (error) return error;
    struct stat st;
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return notAFile(st);
    // Non-blocking, and checked again once open: should the name have become
    // a FIFO since the test above, the open does not wait for a writer.
    const int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    int result = fstat(fd, &st) != 0 ? errno : !S_ISREG(st.st_mode) ? notAFile(st) : 0;
    if (result == 0 && size_t(st.st_size) > maxBytes) result = EFBIG;  // refused before reading
    std::string data;
    char buf[65536];
    while (result == 0) {
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = errno;
        if (n <= 0) break;
        data.append(buf, size_t(n));
        if (data.size() > maxBytes) result = EFBIG;  // grown since
    }
    close(fd);
    if (result == 0) contents.swap(data);
    return result;
}

int ofFilePlace::replace(const std::string& contents) const {
    if (error) return error;
    struct stat old;
    std::vector<char> acl;
    bool exists = fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return errno;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return notAFile(old);
        // A file this process may not write is left alone, as opening it
        // for writing would have been refused.
        if (faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) return errno;
        // Open for its ACL: for reading, or where it may not be read, for writing.
        const int flags = O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
        int fd = openat(folder, name.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES) fd = openat(folder, name.c_str(), O_WRONLY | flags);
        if (fd < 0) return errno;
        int result = fstat(fd, &old) != 0 ? errno : !S_ISREG(old.st_mode) ? notAFile(old) : readAcl(fd, acl);
        close(fd);
        if (result) return result;
    }
    removeLeftovers(folder, name);

    // Readable by this process's user alone until it holds the final
    // owner, ACL and mode; only then does any text go in.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 10; ++attempt) {
        temporary = temporaryName(name);
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return errno;
    }
    if (fd < 0) return EEXIST;
    // The sweeps of other saves see this lock until the name is renamed or removed.
    const int lock = openat(folder, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (lock >= 0) flock(lock, LOCK_EX | LOCK_NB);
    struct LockRelease {
        int fd;
        ~LockRelease() {
            if (fd >= 0) close(fd);
        }
    } release{lock};
    if (watchTemporary) watchTemporary(fd);
    int result = exists ? takeOver(fd, old, acl) : fchmod(fd, createMode()) == 0 ? 0 : errno;
    if (result == 0 && watchTemporary) watchTemporary(fd);
    if (result == 0) result = writeAll(fd, contents);
    if (result == 0 && fsync(fd) != 0) result = errno;
    if (close(fd) != 0 && result == 0) result = errno;
    // The name may have become a link or a folder since the resolution: that
    // entry is not the file that was read, and is not replaced.
    struct stat now;
    if (result == 0 && fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode))
        result = EAGAIN;
    if (result == 0 && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) result = errno;
    if (result) {
        unlinkat(folder, temporary.c_str(), 0);
        return result;
    }
    fsync(folder);  // the folder's entry for the renamed file reaches the disk, too
    return 0;
}
