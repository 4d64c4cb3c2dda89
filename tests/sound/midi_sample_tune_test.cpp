/*
 * Checks that the sample game's title tune plays for exactly the right length and is audible
 * throughout. It writes the generated tune to a file, converts its image to stream events one
 * buffer at a time and adds up their delta times. It then checks that the total is eight bars,
 * plays the tune and requires each of three one-second mixes to have an average absolute sample
 * above 100.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "gen/sample_music.h"
#include "platform/audio/audio_source.h"
#include "smf_writer.h"
#include "sound/midi_player.h"
#include "support/temp_dir.h"

namespace {

// The sample game's title tune loads, lasts its eight bars exactly (so its loop keeps the
// beat) and sounds in every second.
TEST(MidiSampleTune, LoadsLastsEightBarsAndSounds) {
    TempDir dir;
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    WriteFile("title.mid", gen::TitleTuneMidi());

    cMidiFile f;
    f.Create("title.mid");
    ASSERT_TRUE(f.HasImage());
    std::vector<char> buffer(cMidiPlayer::kBufferSize);
    plat::MIDIHDR h;
    h.lpData = buffer.data();
    h.dwBufferLength = cMidiPlayer::kBufferSize;
    std::uint64_t ticks = 0;
    int position = kMidiImageFirstEvent;
    while (position < static_cast<int>(f.Image().size())) {
        const int consumed = f.ConvertEvents(position, &h);
        // A zero return would never advance the position and the loop would not end.
        ASSERT_GT(consumed, 0);
        position += consumed;
        for (std::uint32_t at = 0; at < h.dwBytesRecorded;) {
            std::uint32_t delta, word;
            std::memcpy(&delta, buffer.data() + at, 4);
            std::memcpy(&word, buffer.data() + at + 8, 4);
            ticks += delta;
            // Each event has a 12-byte header. A long event adds its low-24-bit length rounded up
            // to a multiple of 4, so a length of 5 advances 12 + 8 = 20.
            at += 12 + ((word & plat::MEVT_F_LONG) ? ((word & 0xFFFFFF) + 3) & ~3u : 0);
        }
    }
    // 8 × 4 × 480 = 15360 ticks.
    EXPECT_EQ(ticks, 8u * 4 * 480);

    cMidiPlayer p("title.mid");
    p.Play(0, 0, 1);
    // Interleaved stereo, so 2 × 44100 samples hold one second of frames.
    std::vector<std::int32_t> acc(2 * 44100);
    for (int second = 0; second < 3; ++second) {
        std::fill(acc.begin(), acc.end(), 0);
        plat::MidiStreamVoice(p.Stream())->MixInto(acc.data(), 44100);
        double energy = 0;
        for (std::int32_t s : acc) energy += std::abs(s);
        EXPECT_GT(energy / acc.size(), 100.0) << second;
    }
}

}  // namespace
