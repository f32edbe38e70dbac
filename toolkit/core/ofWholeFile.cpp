// Whole-file reading and writing for the settings files (declared in
// ofFileUtils.h). Neither ever opens what is not a regular file: a FIFO
// would block the program, a device could swallow the text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "ofFileUtils.h"

namespace {

bool isRegularFile(const std::string& path, struct stat& st) {
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Writes all of it, through short writes and interruptions.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The file that a write replaces: the path itself, or the final target of a
// symbolic link (the link stays a link). Fails for an existing path that is
// not a regular file, a dangling link, and a file this process may not
// write: that one is left alone, as opening it for writing would have been
// refused.
bool replacedFile(const std::string& path, std::string& target, bool& exists, struct stat& st) {
    struct stat link;
    if (lstat(path.c_str(), &link) != 0) {
        exists = false;
        target = path;
        return errno == ENOENT;
    }
    target = path;
    if (S_ISLNK(link.st_mode)) {
        char resolved[PATH_MAX];
        if (!realpath(path.c_str(), resolved)) return false;
        target = resolved;
    }
    exists = true;
    return isRegularFile(target, st) && access(target.c_str(), W_OK) == 0;
}

// A name beside the target that no other file has: hidden, and unique in
// this process so that two saves never share one.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// The folder's entry for the renamed file reaches the disk, too.
void syncFolder(const std::string& target) {
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

bool ofReadFile(const std::string& path, std::string& contents, size_t maxBytes) {
    struct stat st;
    if (!isRegularFile(path, st)) return false;
    // Non-blocking, and checked again once open: should the path have become
    // a FIFO since the test above, the open does not wait for a writer.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string data;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[65536];
    while (ok) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        data.append(buf, size_t(n));
        ok = data.size() <= maxBytes;
    }
    close(fd);
    if (ok) contents.swap(data);
    return ok;
}

bool ofWriteFile(const std::string& path, const std::string& contents) {
    std::string target;
    bool exists = false;
    struct stat old;
    if (!replacedFile(path, target, exists, old)) return false;

    // A new file gets the mode a plain create would give it (0666 less the umask).
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryName(target);  // one left by a crash is skipped
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, contents) && fsync(fd) == 0;
    if (ok && exists) {
        // The replacement keeps the old file's permissions, and its owner
        // where this process may give it away (root saving a user's file).
        const bool foreign = old.st_uid != geteuid() || old.st_gid != getegid();
        if (foreign && fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not permitted: the file is this process's, as a new one would be.
        }
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temporary.c_str());
        return false;
    }
    syncFolder(target);
    return true;
}
