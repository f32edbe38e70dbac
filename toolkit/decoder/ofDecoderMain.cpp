// monocrop-decode: started ahead of time, it loads its libraries and waits
// for one request on its standard input (the address space it may take, the
// length of a path, the path; see ofDecoderProcess.cpp). It decodes that
// picture file and writes the answer (ofDecoderAnswerHeader, then the
// samples) to its standard output; it exits 0 after an answer, 1 for a
// refused file or no request. Before it reads a byte of the file it holds
// itself to its limits: that address space, ten seconds of processor time,
// no core file; then, the file open, a seccomp
// filter ends the process at any attempt to open a file or a socket, to
// start a program or to lift the limits. Whatever a file makes the image
// library do, it does it inside these walls; the program waits for the
// answer with a deadline and checks it before use.
#include <fcntl.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <linux/seccomp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ofDecoderProcess.h"
#include "ofImageCodec.h"
#include "ofImageHeaderCheck.h"

#if defined(__SANITIZE_ADDRESS__)
#define OF_DECODER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OF_DECODER_SANITIZED 1
#endif
#endif

#ifdef OF_DECODER_SANITIZED
// The sanitizer reserves terabytes of address space for its shadow, and it
// reports through files and a symbolizer it starts: under it the address
// space is not limited and no filter is loaded; its own resident limit
// stands for the first.
extern "C" const char* __asan_default_options() { return "hard_rss_limit_mb=2048:allocator_may_return_null=1"; }
#endif

namespace {

// --- the image data's inflate ----------------------------------------------------
// The PNG reader inflates with zlib; this process's own inflate stands in
// front of zlib's (the executable exports it, so the library binds to it)
// and counts every byte it gives out. Past what the picture's rows take
// and a little metadata, the stream fails: the reader gives up, and a small
// file that inflates to gigabytes costs milliseconds. The header checks
// count the same in the program's own decoding, with a second inflate.
uint64_t inflateLeft = UINT64_MAX;
using InflateFn = int (*)(z_streamp, int);

// Text, ICC profiles and the other compressed chunks besides the rows.
constexpr uint64_t kInflatedMetadataBytes = uint64_t(16) << 20;

uint64_t be32(const unsigned char* p) { return uint64_t(p[0]) << 24 | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 8 | p[3]; }

// What a PNG's rows may inflate to, from its header: 8 bytes a pixel at
// most (16-bit RGBA), a filter byte and a padding byte for each row of each
// interlace pass, and the surplus the header checks allow; UINT64_MAX for
// a file that is no PNG (the other formats inflate nothing).
uint64_t inflateBound(int fd) {
    unsigned char head[33];
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (pread(fd, head, sizeof head, 0) != ssize_t(sizeof head) || std::memcmp(head, signature, 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return UINT64_MAX;
    const uint64_t w = be32(head + 16), h = be32(head + 20);
    if (w > ofMaxImageColumns || h > ofMaxImageRows) return 0;  // refused by the checks anyway
    return w * h * 8 + 4 * h + 64 + ofMaxPngSurplusBytes + kInflatedMetadataBytes;
}

// --- the filter --------------------------------------------------------------------
// Calls that reach out of the process or lift its limits. Looked up by
// name, so that the same list serves every architecture (arm64 has no open,
// only openat); a name the architecture lacks is skipped.
const char* const kForbidden[] = {
    "open", "openat", "openat2", "creat", "open_by_handle_at", "name_to_handle_at",
    "socket", "socketpair", "connect", "bind", "listen", "accept", "accept4",
    "execve", "execveat", "fork", "vfork", "clone", "clone3", "ptrace", "process_vm_readv", "process_vm_writev",
    "io_uring_setup", "io_uring_enter", "io_uring_register",
    "unlink", "unlinkat", "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat",
    "mkdir", "mkdirat", "rmdir", "mknod", "mknodat", "truncate", "chmod", "fchmodat", "chown", "lchown", "fchownat",
    "setrlimit", "prlimit64", "mount", "umount2", "chroot", "pivot_root", "setns", "unshare", "bpf", "perf_event_open",
};

// Whether the kernel has the seccomp call at all. Where it has none (a
// kernel built without it, or a user-mode emulator such as qemu's, which
// cannot filter its guest's calls) the decoder goes on behind its limits
// alone; where it has it, a filter that does not load refuses the file.
bool seccompAvailable() {
    unsigned action = SECCOMP_RET_KILL_PROCESS;
    return syscall(SYS_seccomp, SECCOMP_GET_ACTION_AVAIL, 0, &action) == 0 || errno != ENOSYS;
}

bool loadFilter() {
#ifdef OF_DECODER_SANITIZED
    return true;
#else
    if (!seccompAvailable()) return true;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_ALLOW);
    if (!ctx) return false;
    bool ok = true;
    for (const char* name : kForbidden) {
        const int nr = seccomp_syscall_resolve_name(name);
        if (nr == __NR_SCMP_ERROR || nr < 0) continue;
        ok = ok && seccomp_rule_add(ctx, SCMP_ACT_KILL_PROCESS, nr, 0) == 0;
    }
    ok = ok && seccomp_load(ctx) == 0;
    seccomp_release(ctx);
    return ok;
#endif
}

bool limit(int resource, rlim_t value) {
    const struct rlimit r = {value, value};
    return setrlimit(resource, &r) == 0;
}

bool writeAll(const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = write(STDOUT_FILENO, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

bool answer(const ofPixels& px) {
    const ofDecoderAnswerHeader head = {ofDecoderAnswerHeader::kMagic, uint32_t(px.getNumChannels()), px.getWidth(),
                                        px.getHeight()};
    return writeAll(&head, sizeof head) && writeAll(px.getData(), px.size());
}

#ifdef OF_DECODER_TEST_MODES
// The test decoder's misbehaviours, chosen by MONOCROP_DECODER_TEST, after
// the limits and the filter are in place: "hang", "allocate" (without end),
// "crash", "short", "long", "huge" and "magic" (answers that lie), "fail"
// (a whole answer, then exit status 1), "open" and "socket" (which answer a
// 1 x 1 picture only if the call went through).
void misbehave(const char* path) {
    const char* mode = std::getenv("MONOCROP_DECODER_TEST");
    if (!mode) return;
    const std::string m = mode;
    ofPixels one;
    one.allocate(1, 1, 1);
    one.getData()[0] = 7;
    ofDecoderAnswerHeader head = {ofDecoderAnswerHeader::kMagic, 3, 100, 100};
    if (m == "hang") {
        for (;;) pause();
    } else if (m == "allocate") {
        for (;;) {
            char* p = static_cast<char*>(std::malloc(1 << 20));
            if (!p) std::abort();
            std::memset(p, 1, 1 << 20);
        }
    } else if (m == "crash") {
        raise(SIGSEGV);
    } else if (m == "short") {
        writeAll(&head, sizeof head);
        writeAll(std::string(100 * 100 * 3 - 1, 'x').data(), 100 * 100 * 3 - 1);
    } else if (m == "long") {
        writeAll(&head, sizeof head);
        writeAll(std::string(100 * 100 * 3 + 1, 'x').data(), 100 * 100 * 3 + 1);
    } else if (m == "huge") {
        head.width = head.height = uint64_t(1) << 20;
        writeAll(&head, sizeof head);
    } else if (m == "magic") {
        head.magic = 0;
        writeAll(&head, sizeof head);
        writeAll(std::string(100 * 100 * 3, 'x').data(), 100 * 100 * 3);
    } else if (m == "fail") {
        answer(one);
        _exit(1);
    } else if (m == "open") {
        if (open(path, O_RDONLY) >= 0) answer(one);
    } else if (m == "socket") {
        if (socket(AF_UNIX, SOCK_STREAM, 0) >= 0) answer(one);
    } else {
        return;
    }
    _exit(0);
}
#endif

}  // namespace

// Interposed on zlib's inflate for every caller in the process.
extern "C" int inflate(z_streamp strm, int flush) {
    static const InflateFn real = reinterpret_cast<InflateFn>(dlsym(RTLD_NEXT, "inflate"));
    const uInt before = strm->avail_out;
    const int r = real(strm, flush);
    const uint64_t made = before - strm->avail_out;
    if (made > inflateLeft) {
        inflateLeft = 0;
        return Z_DATA_ERROR;
    }
    inflateLeft -= made;
    return r;
}

namespace {

bool readAll(void* into, size_t n) {
    char* p = static_cast<char*>(into);
    while (n > 0) {
        const ssize_t r = read(STDIN_FILENO, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

}  // namespace

int main() {
    closefrom(STDERR_FILENO + 1);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    uint64_t head[2];
    if (!readAll(head, sizeof head) || head[1] == 0 || head[1] > 4096) return 1;
    const uint64_t addressSpace = head[0];
    std::string pathText(size_t(head[1]), '\0');
    if (!readAll(&pathText[0], pathText.size())) return 1;
    const char* path = pathText.c_str();
#ifndef OF_DECODER_SANITIZED
    if (!limit(RLIMIT_AS, rlim_t(addressSpace))) return 1;
#else
    (void)addressSpace;
#endif
    if (!limit(RLIMIT_CPU, 10) || !limit(RLIMIT_CORE, 0)) return 1;
    // Resolved before the filter: the first lookup may open nothing, but
    // it is not this code's to promise.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    inflateLeft = inflateBound(fd);
    z_stream probe{};
    inflate(&probe, Z_NO_FLUSH);  // binds the real inflate (it refuses the empty stream)
    if (!loadFilter()) return 1;
#ifdef OF_DECODER_TEST_MODES
    misbehave(path);
#endif
    ofPixels px;
    if (!ofDecodeImageFd(fd, path, px, false) || !answer(px)) return 1;
    _exit(0);  // the pixels and the library's state go with the process
}
