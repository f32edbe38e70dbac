// The program's side of the decoder: spawn, ask, wait with a deadline,
// check. A decoder is started with posix_spawn (the program's GL and GTK
// state never runs in a forked copy), with no descriptors but its standard
// ones, default signal handling and an empty signal mask. Starting one
// (loading the image library and the two dozen libraries behind it) takes
// longer than decoding a small picture, so the next one is started as soon
// as a load ends and waits for its file; each decoder serves one file. The
// wait polls the answer pipe in short steps, so that the deadline and a
// termination signal caught by the toolkit are each seen within 50 ms.
#include "ofDecoderProcess.h"

#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "ofImageCodec.h"
#include "ofImageHeaderCheck.h"
#include "ofMainLoop.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Freed heap kept for the next picture, up to this much (about the buffers
// of a 24-megapixel picture's pipeline).
constexpr size_t kKeptHeapBytes = size_t(256) << 20;

// The folder of the running executable, with its slash.
std::string executableFolder() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    const std::string self(buf, size_t(n));
    return self.substr(0, self.rfind('/') + 1);
}

// What the program holds now (its resident pages).
uint64_t residentBytes() {
    unsigned long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu %lu", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

// The environment, as a spare decoder was started under it.
std::vector<std::string> environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    return env;
}

// A decoder started and not yet reaped; killed and reaped when dropped.
class Decoder {
public:
    ~Decoder() {
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool start(const std::string& exe) {
        exe_ = exe;
        env_ = environment();
        // The request goes through a socket, so that a decoder that died
        // meanwhile makes the send fail instead of raising SIGPIPE here.
        int request[2], answer[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, request) != 0) return false;
        if (pipe2(answer, O_CLOEXEC) != 0) {
            close(request[0]);
            close(request[1]);
            return false;
        }
        in_ = request[1];
        shutdown(in_, SHUT_RD);
        out_ = answer[0];
        fcntl(out_, F_SETPIPE_SZ, 1 << 20);  // fewer, larger reads; the default where refused
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_adddup2(&actions, request[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, answer[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // The decoder's large blocks in huge pages: its picture-sized
        // buffers are fresh each time, and page faults cost it more than
        // the decoding on some machines.
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "GLIBC_TUNABLES=", 15) != 0) env.push_back(*e);
        static char tunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
        env.push_back(tunables);
        env.push_back(nullptr);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        const int r = posix_spawn(&pid_, exe.c_str(), &actions, &attr, argv, env.data());
        if (r != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
        close(request[0]);
        close(answer[1]);
        return r == 0;
    }
    // Whether this decoder, started earlier, can serve a load now: started
    // from the same executable under the same environment, and still alive.
    bool usableFor(const std::string& exe) {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) != 0) pid_ = 0;  // it ended meanwhile
        return pid_ > 0 && exe == exe_ && env_ == environment();
    }

    // The request: the address space the decoder may take, then the path.
    bool ask(uint64_t addressSpace, const std::string& path) {
        const uint64_t head[2] = {addressSpace, path.size()};
        std::string request(reinterpret_cast<const char*>(head), sizeof head);
        request += path;
        // Far below the socket's buffer, so it never blocks.
        return request.size() <= 4096 &&
               send(in_, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    }

    // Reads exactly n bytes of the answer before the deadline; with
    // expectEnd, reads until the decoder closes its end instead, and
    // succeeds only if nothing more came.
    bool read(void* into, size_t n, Clock::time_point deadline, bool expectEnd = false) {
        char* p = static_cast<char*>(into);
        char spare;
        while (n > 0 || expectEnd) {
            if (ofPendingSignal()) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd pfd = {out_, POLLIN, 0};
            const int ready = poll(&pfd, 1, int(left < 50 ? left : 50));
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            const ssize_t got = ::read(out_, expectEnd ? &spare : p, expectEnd ? 1 : n);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (expectEnd) return got == 0;
            if (got <= 0) return false;  // the answer ended short
            p += got;
            n -= size_t(got);
        }
        return true;
    }

    // Waits for the decoder to end; true when it exited with status 0.
    bool exitedCleanly(Clock::time_point deadline) {
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            if (r < 0 && errno != EINTR) return false;
            if (ofPendingSignal() || Clock::now() >= deadline) return false;
            usleep(1000);
        }
    }

private:
    pid_t pid_ = 0;
    int in_ = -1, out_ = -1;
    std::string exe_;
    std::vector<std::string> env_;
};

// The decoder started for the next load.
std::unique_ptr<Decoder> spare;

std::unique_ptr<Decoder> startDecoder(const std::string& exe) {
    std::unique_ptr<Decoder> d(new Decoder());
    if (!d->start(exe)) return nullptr;
    return d;
}

bool validHeader(const ofDecoderAnswerHeader& h) {
    return h.magic == ofDecoderAnswerHeader::kMagic && (h.channels == 1 || h.channels == 3 || h.channels == 4) &&
           h.width >= 1 && h.height >= 1 && h.width <= ofMaxImageColumns && h.height <= ofMaxImageRows &&
           h.width * h.height <= ofMaxImagePixels;
}

}  // namespace

ofDecoderLimits& ofDecoderSettings() {
    static ofDecoderLimits limits;
    return limits;
}

bool ofDecodeImageFileInDecoder(const std::string& path, ofPixels& out) {
    const ofDecoderLimits& limits = ofDecoderSettings();
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limits.seconds));
    const std::string exe = limits.executable.empty() ? executableFolder() + "monocrop-decode" : limits.executable;
    // The heap keeps freed picture buffers for reuse (they cost no page
    // faults then); when they are many, they are handed back first, so as
    // not to be counted against the decoder.
    if (mallinfo2().fordblks > kKeptHeapBytes) malloc_trim(0);
    const uint64_t held = residentBytes();
    if (held >= limits.programBytes || ofPendingSignal()) return false;
    try {
        std::unique_ptr<Decoder> decoder = std::move(spare);
        if (!decoder || !decoder->usableFor(exe)) decoder = startDecoder(exe);
        if (!decoder || !decoder->ask(limits.programBytes - held, path)) return false;
        ofDecoderAnswerHeader head;
        bool ok = decoder->read(&head, sizeof head, deadline) && validHeader(head);
        std::unique_ptr<unsigned char[]> samples;
        if (ok) {
            samples = ofNewSampleBuffer(size_t(head.width * head.height * head.channels));
            ok = decoder->read(samples.get(), size_t(head.width * head.height * head.channels), deadline) &&
                 decoder->read(nullptr, 0, deadline, true) && decoder->exitedCleanly(deadline);
        }
        decoder.reset();  // killed and reaped unless it ended cleanly
        if (!ofPendingSignal()) spare = startDecoder(exe);
        if (!ok) return false;
        out.setFromExternalBuffer(std::move(samples), size_t(head.width), size_t(head.height), head.channels);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
