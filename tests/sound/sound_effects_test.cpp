// Sound-effect slots: WAVE files of every accepted shape load into a slot's buffer and the
// others leave it empty with the read failure in the error log; copies play in turn from
// their start; volumes at creation and relative changes; and nothing happens without the
// sound object.
#include "sound/sound_effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base_globals.h"
#include "support/sound_fixture.h"

namespace {

using namespace soundtest;

// Narrows each int to a byte with static_cast, so values outside 0..255 wrap modulo 256; this lets
// one brace list mix byte values and character literals.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

// One case of the WAVE table: a name shown through SCOPED_TRACE, the whole file's bytes, and the
// samples the slot's buffer is expected to hold.
struct WaveRow {
    const char* name;
    std::vector<std::uint8_t> file;
    // The samples the buffer holds; empty: the slot stays empty.
    std::vector<std::uint8_t> data;
};

// Builds the table used by EachWaveShapeLoadsOrLeavesItsSlotEmpty: the first nine rows expect a
// loaded buffer and the last twelve expect the slot to stay empty with the read failure logged.
std::vector<WaveRow> WaveRows() {
    // pcm8 and pcm16 serve as both mono and stereo data: pcm8's four bytes are two 2-byte stereo
    // blocks, and pcm16 is reused unchanged whatever the channel count.
    const auto pcm8 = Bytes({0x80, 0xFF, 0x00, 0x40});
    const auto pcm16 = Samples16({1000, -1000, 32767, -32768});
    // The sixth FmtBody argument varies across rows as 18, 40 and 14, and only the row with 14 is
    // expected to leave the slot empty.
    const auto longFmt = FmtBody(1, 2, 44100, 16, -1, 40);
    // In the row declaring 4000 data bytes, a 16-bit stereo block is 4 bytes, so the 10 bytes of
    // five samples hold two whole blocks and only samples 1 to 4 are expected.
    return {
        {"8-bit mono 22050", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 8)), Chunk("data", pcm8)}),
         pcm8},
        {"8-bit stereo 8000", Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 8)), Chunk("data", pcm8)}),
         pcm8},
        {"16-bit mono 11025", Riff({Chunk("fmt ", FmtBody(1, 1, 11025, 16)), Chunk("data", pcm16)}),
         pcm16},
        {"16-bit stereo 44100",
         Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("data", pcm16)}), pcm16},
        {"16-bit stereo 96000, fmt with extra size",
         Riff({Chunk("fmt ", FmtBody(1, 2, 96000, 16, -1, 18)), Chunk("data", pcm16)}), pcm16},
        {"a long fmt chunk", Riff({Chunk("fmt ", longFmt), Chunk("data", pcm16)}), pcm16},
        {"LIST and fact before data",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 16)), Chunk("LIST", Bytes({'I', 'N', 'F', 'O'})),
               Chunk("fact", Bytes({4, 0, 0, 0})), Chunk("data", pcm16)}),
         pcm16},
        {"odd chunk sizes with their pad bytes",
         Riff({Chunk("junk", Bytes({1, 2, 3})), Chunk("fmt ", FmtBody(1, 1, 22050, 8)),
               Chunk("note", Bytes({9})), Chunk("data", Bytes({0x10, 0x20, 0x30}))}),
         Bytes({0x10, 0x20, 0x30})},
        {"data declared past the end: cut to the whole blocks present",
         Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16)),
               Chunk("data", Samples16({1, 2, 3, 4, 5}), 4000)}),
         Samples16({1, 2, 3, 4})},
        {"not PCM", Riff({Chunk("fmt ", FmtBody(3, 1, 22050, 16)), Chunk("data", pcm16)}), {}},
        {"24 bits", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 24)), Chunk("data", pcm16)}), {}},
        {"three channels",
         Riff({Chunk("fmt ", FmtBody(1, 3, 22050, 16)), Chunk("data", pcm16)}),
         {}},
        {"rate 0", Riff({Chunk("fmt ", FmtBody(1, 1, 0, 16)), Chunk("data", pcm16)}), {}},
        {"rate above 200000",
         Riff({Chunk("fmt ", FmtBody(1, 1, 200001, 16)), Chunk("data", pcm16)}),
         {}},
        {"block align that does not fit",
         Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16, 2)), Chunk("data", pcm16)}),
         {}},
        {"fmt shorter than its record",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 16, -1, 14)), Chunk("data", pcm16)}),
         {}},
        {"no data", Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 16))}), {}},
        {"data before fmt",
         Riff({Chunk("data", pcm16), Chunk("fmt ", FmtBody(1, 1, 22050, 16))}),
         {}},
        {"data shorter than one block",
         Riff({Chunk("fmt ", FmtBody(1, 2, 22050, 16)), Chunk("data", Bytes({1, 2, 3}))}),
         {}},
        {"not RIFF", Bytes({'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}), {}},
        {"cut in the header", Bytes({'R', 'I', 'F', 'F', 4, 0}), {}},
    };
}

// Each test starts with DS_Init already done; ASSERT_TRUE in SetUp stops the test when it fails,
// so no test body runs without the sound object.
class SoundEffects : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
    }
    // The bytes of copy `copy` of the slot.
    static std::vector<std::uint8_t> BufferBytes(DSSOUNDDATA& slot, int copy = 0) {
        // Locks the whole buffer through DSBLOCK_ENTIREBUFFER and copies the n bytes it reports,
        // so the comparison covers the buffer's full length and not only a prefix.
        void* p = nullptr;
        plat::DWORD n = 0;
        EXPECT_EQ(
            slot.lpBuffers[copy]->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER),
            plat::DS_OK);
        const auto* b = static_cast<const std::uint8_t*>(p);
        return std::vector<std::uint8_t>(b, b + n);
    }
    // Returns only the locked pointer, so two copies can be compared for shared storage without
    // copying their samples.
    static const void* BufferAddress(DSSOUNDDATA& slot, int copy) {
        void* p = nullptr;
        plat::DWORD n = 0;
        slot.lpBuffers[copy]->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
        return p;
    }
    // The play cursor of one copy, in bytes from the start of its buffer.
    static plat::DWORD Position(DSSOUNDDATA& slot, int copy) {
        plat::DWORD play = 0;
        slot.lpBuffers[copy]->GetCurrentPosition(&play, nullptr);
        return play;
    }
};

// Every row writes the same file name, so each row's load reads only that row's bytes; the log is
// pointed at Row.txt before each load and read right after it.
TEST_F(SoundEffects, EachWaveShapeLoadsOrLeavesItsSlotEmpty) {
    for (const WaveRow& row : WaveRows()) {
        SCOPED_TRACE(row.name);
        WriteBytes("se.wav", row.file);
        SetErrorLog(1, "Row.txt");
        DSSOUNDDATA slot;
        const bool made = DS_CreateSoundEffect(slot, "se.wav", 1, 0);
        const std::string log = ReadText("Row.txt");
        if (row.data.empty()) {
            EXPECT_FALSE(made);
            EXPECT_EQ(slot.lpBuffers, nullptr);
            EXPECT_NE(log.find("se.wav読み込み失敗！"), std::string::npos) << log;
            DS_PlaySoundEffect(slot, 0);  // silent, and no crash
        } else {
            ASSERT_TRUE(made) << log;
            ASSERT_NE(slot.lpBuffers, nullptr);
            EXPECT_EQ(BufferBytes(slot), row.data);
            EXPECT_STREQ(slot.szFileName, "se.wav");
            // Each loaded slot is released inside the loop so the count after the loop can show
            // that no buffers are left.
            DS_ReleaseSoundEffect(slot);
        }
    }
    // Zero here means the failing rows created no buffers and each release freed every copy.
    EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

TEST_F(SoundEffects, ThreeCopiesPlayInTurnEachFromItsStart) {
    WriteBytes("three.wav", Riff({Chunk("fmt ", FmtBody(1, 1, 44100, 16)),
                                  Chunk("data", Samples16(std::vector<std::int16_t>(1000, 100)))}));
    DSSOUNDDATA slot;
    ASSERT_TRUE(DS_CreateSoundEffect(slot, "three.wav", 3, 0));
    ASSERT_EQ(slot.nCount, 3);
    // The duplicates share the first buffer's samples.
    EXPECT_EQ(BufferAddress(slot, 0), BufferAddress(slot, 2));
    // nNext cycles through the three copies and wraps, so the fourth play goes to copy 0 again.
    const int expectedCopy[] = {0, 1, 2, 0};
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(slot.nNext, expectedCopy[turn]);
        DS_PlaySoundEffect(slot, 0);
        EXPECT_EQ(Position(slot, expectedCopy[turn]), 0u);  // from its start
        Mix(100);
        EXPECT_EQ(Position(slot, expectedCopy[turn]), 200u);  // 100 frames of 2 bytes
    }
    // Copy 0 was restarted by the fourth play: it is where that play left it, not further.
    EXPECT_EQ(Position(slot, 0), 200u);
    // Copy 1 started on the second turn and was mixed through three Mix(100) calls: 3 × 200 = 600
    // bytes.
    EXPECT_EQ(Position(slot, 1), 600u);
    DS_ReleaseSoundEffect(slot);
}

// A slot restarted many times before the mixer moves on sounds as the plain restarts of its
// copies in turn did: each copy once from its start, and the turn goes on from where the
// restarts leave it.
TEST_F(SoundEffects, RestartsAtOneMomentSoundAsTheirRestartsOneByOne) {
    // A rising ramp of 300 distinct values (up to 299 × 50 = 14950, within int16), so starting a
    // copy at the wrong place changes what is heard.
    std::vector<std::int16_t> ramp(300);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i * 50);
    WriteBytes("ramp.wav",
               Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 16)), Chunk("data", Samples16(ramp))}));
    // Each row: copies, then restarts per moment (the mixer moves 40 frames between them).
    const struct {
        int copies;
        std::vector<int> restarts;
    } rows[] = {
        {1, {1, 500, 3}},
        {2, {3, 1, 1000}},
        {3, {7, 2, 2, 5}},
        {3, {1, 1, 1, 1}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.copies);
        std::vector<std::int16_t> heard[2];
        int next[2] = {};
        // Pass 0 restarts through DS_PlaySoundEffect; pass 1 does the plain restart by hand (stop,
        // rewind, play, then advance nNext modulo nCount) as the reference the first pass must
        // match.
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            DSSOUNDDATA slot;
            ASSERT_TRUE(DS_CreateSoundEffect(slot, "ramp.wav", row.copies, 0));
            for (int n : row.restarts) {
                for (int i = 0; i < n; ++i) {
                    if (oneByOne == 0) {
                        DS_PlaySoundEffect(slot, 0);
                    } else {
                        plat::IDirectSoundBuffer* b = slot.lpBuffers[slot.nNext];
                        b->Stop();
                        b->SetCurrentPosition(0);
                        b->Play(0, 0, 0);
                        slot.nNext = (slot.nNext + 1) % slot.nCount;
                    }
                }
                // Between moments the mixer advances 40 frames, and everything it mixes is
                // appended to this pass's record.
                const std::vector<std::int16_t> part = Mix(40);
                heard[oneByOne].insert(heard[oneByOne].end(), part.begin(), part.end());
            }
            // A long tail after the last moment, so what the copies play after the restarts is
            // compared as well.
            const std::vector<std::int16_t> tail = Mix(700);
            heard[oneByOne].insert(heard[oneByOne].end(), tail.begin(), tail.end());
            next[oneByOne] = slot.nNext;
            DS_ReleaseSoundEffect(slot);
        }
        // Both the samples heard and the copy whose turn comes next must match the one-by-one
        // restarts.
        EXPECT_EQ(next[0], next[1]);
        EXPECT_EQ(heard[0], heard[1]);
        // Guards against both passes being entirely silent, which would make the equality above
        // hold trivially.
        EXPECT_NE(std::count(heard[0].begin(), heard[0].end(), 0),
                  static_cast<long>(heard[0].size()));
    }
}

TEST_F(SoundEffects, VolumesAtCreationAndRelativeChanges) {
    WriteBytes("v.wav",
               Riff({Chunk("fmt ", FmtBody(1, 1, 22050, 8)), Chunk("data", Bytes({0x80, 0x80}))}));
    struct Row {
        std::int32_t optionVolume;  // what start-up passes for the option step
        std::int32_t ownVolume;     // the definition's own
        std::int32_t expected;
    };
    const Row rows[] = {
        {kSeVolumeTable[10], 0, 0},  // step 10: no volume is set
        {kSeVolumeTable[10], -700, -700},
        {kSeVolumeTable[0], 0, -10000},
        {kSeVolumeTable[7], -700, -150},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.optionVolume);
        // The sound layer keeps the vectors of the last load: the program's own.
        CheckedVector<DSSOUNDDATA>& data = DSSoundData;
        CheckedVector<DSSOUNDDEF>& defs = SoundFileList;
        data.Clear();
        defs.Clear();
        data.resize(1);
        defs.resize(1);
        std::snprintf(defs[0].szFileName, sizeof defs[0].szFileName, "v.wav");
        defs[0].nCopies = 2;
        defs[0].nVolume = row.ownVolume;
        EXPECT_EQ(DS_LoadSoundEffects(data, defs, row.optionVolume), 1);
        ASSERT_NE(data[0].lpBuffers, nullptr);
        // Both copies of the slot must get the same volume.
        EXPECT_EQ(DS_GetVolume(data[0], 0), row.expected);
        EXPECT_EQ(DS_GetVolume(data[0], 1), row.expected);
        DS_ReleaseSoundEffect(data[0]);
    }
    DSSOUNDDATA slot;
    ASSERT_TRUE(DS_CreateSoundEffect(slot, "v.wav", 1, -9800));
    // Created at -9800, a relative change of -500 gives -10300, which is reported and kept as
    // -10000; then +300 from -10000 gives -9700.
    EXPECT_EQ(DS_SetVolume(slot, 0, -500, 1), -10000);
    EXPECT_EQ(DS_GetVolume(slot, 0), -10000);
    EXPECT_EQ(DS_SetVolume(slot, 0, 300, 1), -9700);
    // With a last argument of 0 the value 5000 comes back as 0.
    EXPECT_EQ(DS_SetVolume(slot, 0, 5000, 0), 0);
    EXPECT_EQ(DS_SetVolume(slot, 1, -100, 0), 0);  // no such copy
    DS_ReleaseSoundEffect(slot);
}

TEST_F(SoundEffects, MissingFileIsSilentAndTheOtherSlotsStillLoad) {
    WriteBytes("ok.wav", Riff({Chunk("fmt ", FmtBody(1, 1, 44100, 16)),
                               Chunk("data", Samples16({5000, 5000, 5000}))}));
    CheckedVector<DSSOUNDDATA>& data = DSSoundData;
    CheckedVector<DSSOUNDDEF>& defs = SoundFileList;
    data.resize(3);
    defs.resize(3);
    std::snprintf(defs[0].szFileName, 260, "missing.wav");
    std::snprintf(defs[1].szFileName, 260, "ok.wav");
    for (DSSOUNDDEF& d : defs) d.nCopies = 1;
    defs[2].nCopies = 0;  // a system sound the list does not name
    // The return value is not checked here; the loaded buffers and the error text carry the
    // result.
    DS_LoadSoundEffects(data, defs, 0);
    EXPECT_EQ(data[0].lpBuffers, nullptr);
    EXPECT_NE(data[1].lpBuffers, nullptr);
    EXPECT_EQ(data[2].lpBuffers, nullptr);
    EXPECT_NE(ErrorText().find("missing.wav読み込み失敗！"), std::string::npos);
    DS_PlaySoundEffect(data[0], 0);
    DS_PlaySoundEffect(data[2], 0);
    // Neither the slot whose file is missing nor the slot with zero copies puts anything into the
    // mix.
    for (std::int16_t s : Mix(10)) EXPECT_EQ(s, 0);
    // The cursor sound is slot 0 of the last load: silent too.
    PlayCursorSe();
    for (std::int16_t s : Mix(10)) EXPECT_EQ(s, 0);
    DS_PlaySoundEffect(data[1], 0);
    // The first left sample of the mix equals the file's sample value of 5000.
    EXPECT_EQ(Mix(1)[0], 5000);
    // DS_UnInit also releases the buffers of the last load and clears their pointers, so no buffer
    // outlives the sound object.
    DS_UnInit();
    EXPECT_EQ(data[1].lpBuffers, nullptr);  // released with the sound object
    EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

// This test has no fixture; resetting the globals makes sure no earlier DS_Init is still in
// effect.
TEST(SoundEffectsWithoutDevice, EveryCallIsANoOp) {
    ResetBaseGlobals();
    ResetSoundGlobals();
    ASSERT_FALSE(DS_Initialised());
    DSSOUNDDATA slot;
    // With no sound object, creation still reports success but leaves no buffers, and the calls
    // after it change nothing.
    EXPECT_TRUE(DS_CreateSoundEffect(slot, "anything.wav", 2, -100));
    EXPECT_EQ(slot.lpBuffers, nullptr);
    DS_PlaySoundEffect(slot, 0);
    EXPECT_EQ(DS_SetVolume(slot, 0, -100, 0), 0);
    EXPECT_EQ(DS_GetVolume(slot, 0), 0);
    PlayCursorSe();
    DS_UnInit();
    EXPECT_EQ(plat::LiveSoundBuffers(), 0);
}

// The three failure lines come only from the named failing steps; each fails the start.
TEST_F(SoundEffects, FailingDeviceStepsEachLogTheirLine) {
    // The fixture has already started the sound layer, so it is shut down first and each DS_Init
    // below runs from the beginning.
    DS_UnInit();
    const std::pair<const char*, const char*> steps[] = {
        {"dsound_create", "DIRECTSOUNDCREATE_ERR!"},
        {"dsound_cooperative_level", "SETCOOPERATIVELEVEL_ERR!"},
        {"dsound_primary_buffer", "CREATESOUNDBUFFER_ERR!"},
    };
    for (const auto& [step, line] : steps) {
        SCOPED_TRACE(step);
        // failSteps is replaced rather than added to, so each row fails only its own step.
        plat::Seams seams = plat::GetSeams();
        seams.failSteps = {step};
        SetSeams(seams);
        EXPECT_FALSE(DS_Init(nullptr, 22050, 8, 1));
        EXPECT_NE(ErrorText().find(line), std::string::npos) << ErrorText();
        // Shut down after each failed start so the next row's DS_Init begins from a clean state.
        DS_UnInit();
    }
}

// The report log's "Sound :" line is the mixer's own description of the device that plays,
// and a capture file that cannot be written is said there and on stderr.
TEST_F(SoundEffects, ReportLogSaysWhichDevicePlaysAndWhyTheCaptureFailed) {
    // The three rows are no capture path, a writable path, and a path under a folder that does not
    // exist.
    const struct {
        std::string capture;  // K4_AUDIO_OUT
        std::string line;     // the report log's
        bool said;            // on stderr
    } rows[] = {
        {"", "Sound : null audio device (headless)", false},
        {dir.path + "/mix.wav", "Sound : null audio device (headless)", false},
        {dir.path + "/no/such/folder/mix.wav",
         "Sound : null audio device (headless); K4_AUDIO_OUT cannot be written: " + dir.path +
             "/no/such/folder/mix.wav (No such file or directory)",
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.capture);
        // Shutting down and reopening the report log on each row makes Report.txt hold only the
        // line written by this row's DS_Init, compared exactly with its CRLF ending.
        DS_UnInit();
        ASSERT_EQ(OpenReportLog("Report.txt"), 1);
        plat::Seams seams = plat::GetSeams();
        seams.audioOutPath = row.capture;
        SetSeams(seams);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(DS_Init(nullptr, 22050, 8, 1));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadText("Report.txt"), row.line + "\r\n");
        if (row.said)
            EXPECT_NE(said.find(row.line.substr(row.line.find("K4_AUDIO_OUT"))), std::string::npos)
                << said;
        else
            EXPECT_EQ(said, "");
    }
}

}  // namespace
