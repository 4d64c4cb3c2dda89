// The MIDI loader's memory stays within a small multiple of the file: the largest file it
// takes, 32 MiB of two-byte running-status events (16 million of them), converts with the
// image and little more. Measured in a child process, whose peak resident size starts from
// what it shares with this one.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "sound/midi_file.h"

namespace {

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Format 0, one track of program changes in running status (delta 0, program) and the end
// of track, at most `size` bytes.
std::vector<std::uint8_t> RunningStatusFile(std::size_t size) {
    std::vector<std::uint8_t> b = {'M', 'T', 'h', 'd', 0,   0, 0, 6, 0, 0,    0,    1,   0,
                                   96,  'M', 'T', 'r', 'k', 0, 0, 0, 0, 0x00, 0xC0, 0x05};
    b.reserve(size);
    const std::size_t events = (size - b.size() - 4) / 2;
    for (std::size_t i = 0; i < events; ++i) b.insert(b.end(), {0x00, 0x07});
    b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
    const auto n = static_cast<std::uint32_t>(b.size() - 22);
    b[18] = static_cast<std::uint8_t>(n >> 24);
    b[19] = static_cast<std::uint8_t>(n >> 16);
    b[20] = static_cast<std::uint8_t>(n >> 8);
    b[21] = static_cast<std::uint8_t>(n);
    return b;
}

TEST(MidiLoaderMemory, TheLargestFileConvertsWithinAFewTimesItsSize) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(out[0]);
        const std::vector<std::uint8_t> file = RunningStatusFile(kMidiMaxFileSize);
        const long before = ResidentKiB();
        cMidiFile midi;
        midi.CreateFromBytes(file.data(), file.size());
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const long result[3] = {midi.HasImage() ? 1L : 0L, static_cast<long>(midi.Image().size()),
                                usage.ru_maxrss - before};
        (void)!write(out[1], result, sizeof result);
        _exit(0);
    }
    close(out[1]);
    long result[3] = {};
    const ssize_t got = read(out[0], result, sizeof result);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof result));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(result[0], 1);
    // Each two-byte event takes three in the image (its status written out).
    EXPECT_GT(result[1], static_cast<long>(kMidiMaxFileSize));
    const long fileKiB = static_cast<long>(kMidiMaxFileSize / 1024);
    std::printf("loader growth for a %ld KiB file: %ld KiB\n", fileKiB, result[2]);
    EXPECT_LE(result[2], 3 * fileKiB);
}

}  // namespace
