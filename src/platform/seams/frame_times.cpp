// The frame-times recorder. Frames may be presented from more than one thread (one at a time),
// and tests close the file from theirs, so the recorder has its own lock.
#include "platform/seams/frame_times.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/seams/seams.h"

namespace plat {
namespace {

// Lines are written once this much is noted: about a hundred frames.
constexpr std::size_t kWriteAt = 4096;
// Room for one more line beyond that (a line is at most ~70 bytes).
constexpr std::size_t kLineRoom = 128;

struct Recorder {
    std::mutex mutex;
    std::string path;     // the file the lines go to ("" before the first frame of a run)
    int fd = -1;          // -1 also when it could not be opened or written
    bool failed = false;  // said on stderr; nothing more goes to `path`
    char buffer[kWriteAt + kLineRoom];
    std::size_t used = 0;
};

void WriteAtExit() {
    FlushFrameTimes();
}

Recorder& TheRecorder() {
    // Made before the exit hook is registered, so it is still there when the hook runs.
    static Recorder recorder;
    static const bool hooked = (std::atexit(WriteAtExit), true);
    (void)hooked;
    return recorder;
}

void Fail(Recorder& r, const char* what) {
    std::fprintf(stderr, "kestrune4: K4_FRAME_TIMES: cannot %s %s (%s)\n", what, r.path.c_str(),
                 std::strerror(errno));
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    r.failed = true;
    r.used = 0;
}

// Writes the buffered lines, all of them whole. The lock is held.
void WriteLocked(Recorder& r) {
    std::size_t done = 0;
    while (r.fd >= 0 && done < r.used) {
        const ssize_t n = write(r.fd, r.buffer + done, r.used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            Fail(r, "write");
            return;
        }
        done += static_cast<std::size_t>(n);
    }
    r.used = 0;
}

void CloseLocked(Recorder& r) {
    WriteLocked(r);
    if (r.fd >= 0) close(r.fd);
    r.fd = -1;
    r.failed = false;
    r.path.clear();
    r.used = 0;
}

}  // namespace

std::uint64_t ClockNanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(t.tv_nsec);
}

void RecordFrameTime(std::uint32_t frame, bool writeNow) {
    // The clocks first, so that nothing done here is counted in this frame's times.
    const std::uint64_t wall = ClockNanoseconds(CLOCK_MONOTONIC);
    const std::uint64_t cpu = ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const std::string& path = GetSeams().frameTimesPath;
    if (path.empty()) return;
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    if (r.path != path) {
        CloseLocked(r);
        r.path = path;
        r.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (r.fd < 0) Fail(r, "open");
    }
    if (r.failed) return;
    const int n =
        std::snprintf(r.buffer + r.used, kLineRoom, "frame=%u wall_ns=%llu cpu_ns=%llu\n", frame,
                      static_cast<unsigned long long>(wall), static_cast<unsigned long long>(cpu));
    r.used += static_cast<std::size_t>(n);
    if (writeNow || r.used >= kWriteAt) WriteLocked(r);
}

void FlushFrameTimes() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    WriteLocked(r);
}

void CloseFrameTimes() {
    Recorder& r = TheRecorder();
    std::lock_guard lock(r.mutex);
    CloseLocked(r);
}

}  // namespace plat
