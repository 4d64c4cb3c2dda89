// Hostile title tunes: the title scene's MIDI file replaced by a looping song that lasts no
// time (tempo 0) and by one of 100,000 note-ons at one tick. The player, under a 1 GiB
// address-space cap, runs its 600 frames headless on the virtual clock and ends in order, and
// the zero-tempo song's mix never reaches full scale. The wall time of each run is printed
// (the player's frames are not paced on the virtual clock: it is how fast the mix lets it go).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/time_units.h"
#include "player_harness.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFrames = 600;

Bytes Smf0(Bytes track) {
    Bytes b = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<std::uint32_t>(track.size());
    b.insert(b.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                       static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    b.insert(b.end(), track.begin(), track.end());
    return b;
}

// A chord on four channels at tempo 0, held for a beat of no length.
Bytes ZeroTempoSong() {
    Bytes t = {0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00};
    for (std::uint8_t ch = 0; ch < 4; ++ch)
        t.insert(t.end(), {0x00, std::uint8_t(0x90 | ch), 0x3C, 0x7F});
    t.insert(t.end(), {0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
    return Smf0(t);
}

Bytes ManyNoteOnsSong() {
    Bytes t = {0x00, 0x90, 0x3C, 0x40};
    for (int i = 1; i < 100000; ++i)
        t.insert(t.end(), {0x00, static_cast<std::uint8_t>(0x20 + i % 64), 0x40});
    t.insert(t.end(), {0x60, 0xFF, 0x2F, 0x00});
    return Smf0(t);
}

// The largest magnitude of the 16-bit stereo samples of a WAV file of the mix.
int Peak(const std::string& wav) {
    int peak = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        const int s = static_cast<std::int16_t>(static_cast<std::uint8_t>(wav[i]) |
                                                (static_cast<std::uint8_t>(wav[i + 1]) << 8));
        peak = std::max(peak, std::abs(s));
    }
    return peak;
}

TEST(HostileTune, TheTitlePlaysItsFramesAndTheMixStaysBelowFullScale) {
    struct Row {
        const char* name;
        Bytes song;
        bool belowFullScale;
    };
    // The sample game's own tune first, whose wall time the others compare with.
    const Row rows[] = {{"the sample tune", {}, true},
                        {"tempo 0", ZeroTempoSong(), true},
                        {"100,000 note-ons at tick 0", ManyNoteOnsSong(), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlayerProject project;
        ASSERT_TRUE(project.Make(kDD32Window));
        if (!row.song.empty()) {
            std::ofstream out(project.Path("bgm/title.mid"), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(row.song.data()),
                      static_cast<std::streamsize>(row.song.size()));
            ASSERT_TRUE(out.good());
        }
        PlayerRun run;
        run.quitAfter = kFrames;
        run.audioOut = project.Path("mix.wav");
        run.childSetUp = [] {
#if !defined(__SANITIZE_ADDRESS__)
            // The sanitizer reserves far more address space than it uses.
            const rlimit cap{1ul << 30, 1ul << 30};
            setrlimit(RLIMIT_AS, &cap);
#endif
        };
        const auto start = std::chrono::steady_clock::now();
        const PlayerResult result = project.Run(run, 120);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("[ %s ] %d title frames in %.2f s of wall time\n", row.name, kFrames, seconds);
        ASSERT_TRUE(result.ended);
        EXPECT_EQ(result.exitCode, 0) << result.errorLog;
        EXPECT_NE(result.errorLog.find("PlayBGM 0 "), std::string::npos) << result.errorLog;
        const std::string wav = PlayerProject::ReadFile(run.audioOut);
        // At least the 600 frames' worth of samples (10 s) were mixed.
        EXPECT_GE(wav.size(), 44u + 4u * 44100u * 9u);
        const int peak = Peak(wav);
        std::printf("[ %s ] peak sample %d\n", row.name, peak);
        EXPECT_GT(peak, 0);
        if (row.belowFullScale) {
            EXPECT_LT(peak, 32767);
        }
    }
}

}  // namespace
