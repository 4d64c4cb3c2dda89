// What a tune may cost the mix: a song that lasts no time (tempo 0 or 1 us a quarter note)
// starts at most once per block of 1024 rendered frames, and keeps playing; 100,000 note-ons
// at one tick are taken at most 2048 events a block, and all of them in the end; a song of
// ordinary length loops at its own end, not at a block's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "base/log.h"
#include "midi_fixture.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/midi_stream.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/threads.h"
#include "platform/seams/seams.h"
#include "smf_writer.h"
#include "sound/midi_file.h"
#include "sound/midi_player.h"
#include "support/temp_dir.h"

namespace {

constexpr std::size_t kBlock = 1024;
constexpr std::uint32_t kHeaderSize = sizeof(plat::MIDIHDR);

// A song of one note whose tempo event says `tempo` us a quarter note: 96 ticks long.
Bytes TempoSong(std::uint32_t tempo) {
    return Smf(0, 96,
               {{0x00,
                 0xFF,
                 0x51,
                 0x03,
                 static_cast<std::uint8_t>(tempo >> 16),
                 static_cast<std::uint8_t>(tempo >> 8),
                 static_cast<std::uint8_t>(tempo),
                 0x00,
                 0xC0,
                 0x00,
                 0x00,
                 0x90,
                 0x3C,
                 0x64,
                 0x60,
                 0x80,
                 0x3C,
                 0x00,
                 0x00,
                 0xFF,
                 0x2F,
                 0x00}});
}

// `count` note-ons at tick 0 in running status, then the end one beat later.
Bytes ManyNoteOns(int count) {
    Bytes t = {0x00, 0x90, 0x3C, 0x40};
    for (int i = 1; i < count; ++i)
        t.insert(t.end(), {0x00, static_cast<std::uint8_t>(0x20 + i % 64), 0x40});
    t.insert(t.end(), {0x60, 0xFF, 0x2F, 0x00});
    return Smf(0, 96, {t});
}

class MidiBudget : public MidiFixture {};

// A song looped the way the music player loops it (on the end-of-track callback: stop, queue
// the song again, restart), counting the starts, with the frame each came at.
class Looper {
public:
    explicit Looper(const Bytes& smf) {
        file_.CreateFromBytes(smf.data(), smf.size());
        EXPECT_TRUE(file_.HasImage());
        thread_ = plat::BeginThread(&Proc, this, &threadId_);
        while (!plat::PostThreadMessage(threadId_, plat::WM_THREAD_START, 0, 0)) plat::Sleep(1);
        std::uint32_t device = plat::MIDI_MAPPER;
        EXPECT_EQ(plat::midiStreamOpen(&stream_, &device, 1, threadId_, 0, plat::CALLBACK_THREAD),
                  plat::MMSYSERR_NOERROR);
        plat::MIDIPROPTIMEDIV div{sizeof div, 96};
        plat::midiStreamProperty(stream_, &div, plat::MIDIPROP_SET | plat::MIDIPROP_TIMEDIV);
        Queue();
        plat::midiStreamRestart(stream_);
    }
    ~Looper() {
        closing_ = true;
        plat::midiStreamStop(stream_);
        do {
            plat::PostThreadMessage(threadId_, plat::WM_QUIT, 0, 0);
        } while (plat::WaitForSingleObject(thread_, 10) != plat::WAIT_OBJECT_0);
        plat::CloseHandle(thread_);
        plat::midiOutReset(stream_);
        plat::midiOutUnprepareHeader(stream_, &header_, kHeaderSize);
        plat::midiStreamClose(stream_);
    }
    // Renders `frames` in calls of a mixer's size.
    void Mix(std::size_t frames) {
        std::vector<std::int32_t> acc(2 * 735);
        while (frames > 0) {
            const std::size_t n = std::min<std::size_t>(frames, 735);
            plat::MidiStreamVoice(stream_)->MixInto(acc.data(), n);
            rendered_ += n;
            frames -= n;
        }
    }
    // The rendered frame at each start after the first.
    const std::vector<std::uint64_t>& Starts() const { return starts_; }

private:
    void Queue() {
        header_.lpData = buffer_.data();
        header_.dwBufferLength = static_cast<std::uint32_t>(buffer_.size());
        file_.ConvertEvents(kMidiImageFirstEvent, &header_);
        plat::midiOutPrepareHeader(stream_, &header_, kHeaderSize);
        plat::midiStreamOut(stream_, &header_, kHeaderSize);
    }
    static unsigned Proc(void* arg) {
        auto* self = static_cast<Looper*>(arg);
        plat::MSG msg;
        while (plat::GetMessage(&msg)) {
            if (msg.message != plat::MM_MOM_POSITIONCB || self->closing_) continue;
            // The mixer waits for this to be handled, so the frame count stands still.
            self->starts_.push_back(self->rendered_);
            plat::midiStreamStop(self->stream_);
            self->Queue();
            plat::midiStreamRestart(self->stream_);
        }
        return 0;
    }

    cMidiFile file_;
    std::vector<char> buffer_ = std::vector<char>(24000);
    plat::MIDIHDR header_;
    plat::HMIDISTRM stream_ = nullptr;
    plat::HANDLE thread_;
    std::uint32_t threadId_ = 0;
    std::atomic<bool> closing_{false};
    std::uint64_t rendered_ = 0;  // frames asked for by whole calls before the current one
    std::vector<std::uint64_t> starts_;
};

TEST_F(MidiBudget, ASongOfNoLengthStartsOncePerBlockAndKeepsPlaying) {
    struct Row {
        const char* name;
        std::uint32_t tempo;
    };
    for (const Row& row : {Row{"tempo 0", 0}, Row{"tempo 1 us", 1}}) {
        SCOPED_TRACE(row.name);
        Looper looper(TempoSong(row.tempo));
        constexpr std::size_t kFrames = 100 * kBlock;
        looper.Mix(kFrames);
        const std::vector<std::uint64_t>& starts = looper.Starts();
        // A start in nearly every block (the song goes on), never two in one block's time.
        EXPECT_GE(starts.size(), 90u);
        EXPECT_LE(starts.size(), kFrames / kBlock + 1);
        // Starts are at least a block apart; each is seen at the start of its mixer call.
        for (std::size_t i = 2; i < starts.size(); ++i)
            EXPECT_GE(starts[i] - starts[i - 2], 2 * kBlock - 735) << i;
    }
}

TEST_F(MidiBudget, AnOrdinarySongLoopsAtItsOwnEnd) {
    // Division 96 at the default tempo: 96 ticks = 0.5 s = 22050 frames, a start every 22050
    // frames (to within the call the callback falls in).
    Looper looper(TempoSong(500000));
    looper.Mix(5 * 22050 + 100);
    const std::vector<std::uint64_t>& starts = looper.Starts();
    ASSERT_EQ(starts.size(), 5u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_LE(starts[i], (i + 1) * 22050) << i;
        EXPECT_GT(starts[i] + 735, (i + 1) * 22050) << i;
    }
}

TEST_F(MidiBudget, ManyNoteOnsAtOneTickAreTakenAFewThousandABlock) {
    WriteFile("many.mid", ManyNoteOns(100000));
    cMidiPlayer p("many.mid");
    ASSERT_TRUE(p.HasImage());
    p.Play(0, 0, 0);
    std::vector<std::int32_t> acc(2 * kBlock);
    // Four bytes an event in the image; the player keeps two buffers of 2000 events ahead of
    // what the stream has taken.
    const int ahead = 2 * 2000 * 4;
    for (int block = 1; block <= 5; ++block) {
        plat::MidiStreamVoice(p.Stream())->MixInto(acc.data(), kBlock);
        EXPECT_LE(p.ReadPosition(), kMidiImageFirstEvent + block * 2048 * 4 + ahead) << block;
    }
    // Every event is taken in the end: the song ends and stops.
    for (int block = 0; block < 100 && p.State() == cMidiPlayer::kPlaying; ++block)
        plat::MidiStreamVoice(p.Stream())->MixInto(acc.data(), kBlock);
    EXPECT_EQ(p.State(), cMidiPlayer::kStopped);
}

}  // namespace
