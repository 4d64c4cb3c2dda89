// Replays: the run-length log, the replay file (its bytes, its load with every part checked
// before anything is taken over, old files without a progress record), the name a save
// proposes, and F1/F2 during play.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/paths.h"
#include "data/player/game_progress.h"
#include "data/player/replay_log.h"
#include "platform/seams/script_state.h"
#include "platform/window/keyboard.h"
#include "sample_forest.h"
#include "scene/scene_fixture.h"
#include "stage/files/replay_file.h"

namespace {

// One frame of input as the log takes it: a direction and a button, each a 16-bit value.
struct Frame {
    std::int16_t dir, button;
};

// Builds a log by recording the frames in order, so a test can write the input it wants and get
// the coded lists from the log itself.
ReplayLog Recorded(const std::vector<Frame>& frames) {
    ReplayLog log;
    for (const Frame& f : frames) log.RecordFrame(f.dir, f.button);
    return log;
}

// Copies a CheckedVector into a std::vector, so EXPECT_EQ can compare it with a literal list and
// print both sides when they differ.
std::vector<std::int16_t> Ints16(const CheckedVector<std::int16_t>& v) {
    return {v.begin(), v.end()};
}
std::vector<std::int32_t> Ints32(const CheckedVector<std::int32_t>& v) {
    return {v.begin(), v.end()};
}

// A worked example of the per-channel run-length coding. The directions 0,0,1,1,1,0 give the
// values 0,1,0 with runs 2,3,1. The buttons 4,4,4,0,0,0 give the values 4,0 with runs 3,3. A frame
// equal to the one before it lengthens the current run; a different one opens a new value and run.
TEST(ReplayLog, RecordsRunsPerChannel) {
    const ReplayLog log = Recorded({{0, 4}, {0, 4}, {1, 4}, {1, 0}, {1, 0}, {0, 0}});
    EXPECT_EQ(Ints16(log.m_vecDirValue), (std::vector<std::int16_t>{0, 1, 0}));
    EXPECT_EQ(Ints32(log.m_vecDirRun), (std::vector<std::int32_t>{2, 3, 1}));
    EXPECT_EQ(Ints16(log.m_vecButtonValue), (std::vector<std::int16_t>{4, 0}));
    EXPECT_EQ(Ints32(log.m_vecButtonRun), (std::vector<std::int32_t>{3, 3}));
}

TEST(ReplayLog, PlaysBackFrameForFrameAndEndsWithTheShorterChannel) {
    const std::vector<Frame> frames = {{0, 4}, {0, 4}, {1, 4}, {1, 0}, {1, 0}, {0, 0}};
    ReplayLog log = Recorded(frames);
    // Each PlayFrame call returns 0 and writes the direction to out[0] and the button to out[1],
    // matching the recorded frame.
    for (const Frame& f : frames) {
        std::int16_t out[2] = {-1, -1};
        ASSERT_EQ(log.PlayFrame(out), 0);
        EXPECT_EQ(out[0], f.dir);
        EXPECT_EQ(out[1], f.button);
    }
    // After the six frames both channels are used up, so PlayFrame returns 1. The -9 sentinels
    // show that nothing is written then.
    std::int16_t out[2] = {-9, -9};
    EXPECT_EQ(log.PlayFrame(out), 1);
    EXPECT_EQ(out[0], -9);  // nothing written

    // One channel shorter than the other: the end comes with the first one to run out.
    ReplayLog uneven = Recorded(frames);
    // The button runs become 3,1, so that channel lasts 4 frames while the direction channel still
    // lasts 6. Playback stops after 4 frames.
    uneven.m_vecButtonRun[1] = 1;
    int played = 0;
    while (uneven.PlayFrame(out) == 0) ++played;
    EXPECT_EQ(played, 4);

    // Copies take the lists and seed, not the position; a rewind starts again.
    uneven.m_nSeed = 1234;
    // Assign takes the seed but starts at position 0, even though the source has already played 4
    // frames.
    ReplayLog copy;
    copy.Assign(uneven);
    EXPECT_EQ(copy.m_nSeed, 1234);
    EXPECT_EQ(copy.m_nDirPos, 0);
    // After Rewind the first frame plays again, and its button is 4.
    uneven.Rewind();
    EXPECT_EQ(uneven.PlayFrame(out), 0);
    EXPECT_EQ(out[1], 4);
    // A cleared log has empty lists, so its first PlayFrame already reports the end.
    uneven.Clear();
    EXPECT_TRUE(uneven.m_vecDirValue.empty());
    EXPECT_EQ(uneven.PlayFrame(out), 1);
}

class ReplayFileTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        ASSERT_TRUE(UseSampleForest());
        OpenReportLog("Report.txt");
        CreateDataFolders();
        // Directions 0,2,2,2 give the values 0,2 with runs 1,3. Buttons 0,0,1,1 give the values
        // 0,1 with runs 2,2. The expected log bytes in the first file test are built from these.
        log = Recorded({{0, 0}, {2, 0}, {2, 1}, {2, 1}});
        // The four seed bytes all differ, so the file shows their order: they are stored as
        // 4,3,2,1.
        log.m_nSeed = 0x01020304;
        snapshot.Reset();
        snapshot.m_nScore = 4321;
        snapshot.m_strStageBase = "data\\stg4\\forest.";
    }
    void TearDown() override { TearDownWorld(); }

    // Reads the whole file at the platform-mapped path and returns its bytes for byte-for-byte
    // comparison.
    static std::vector<std::uint8_t> Bytes(const char* path) {
        const std::string text = ReadFile(plat::MapPath(path).c_str());
        return {text.begin(), text.end()};
    }
    // The ASSERT only leaves this helper; the calling test goes on after a failed write.
    static void Write(const char* path, const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomically(path, bytes));
    }

    ReplayLog log;
    GameProgress snapshot;
};

// The file is laid out as a four-byte header, then the stage body as SaveForReplay writes it, then
// the log, then the progress record.
TEST_F(ReplayFileTest, FileHoldsVersionStageBodyLogAndSnapshot) {
    ASSERT_EQ(SaveReplayFile(log, "user_data\\rpl4\\a.rpl4_747", EdStageWork, EdStage, snapshot),
              1);
    const std::vector<std::uint8_t> file = Bytes("user_data\\rpl4\\a.rpl4_747");

    RecordWriter stage;
    EdStageWork.SaveForReplay(stage, EdStage);
    // Every count and value is little-endian. Each list is a 32-bit count followed by its items,
    // 16-bit for values and 32-bit for runs.
    const std::vector<std::uint8_t> logBytes = {
        1, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0,  // one field (the seed), no strings
        2, 0, 0, 0, 0, 0, 2, 0,              // direction values 0, 2
        2, 0, 0, 0, 0, 0, 1, 0,              // button values 0, 1
        2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0,  // direction runs 1, 3
        2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,  // button runs 2, 2
    };
    RecordWriter progress;
    snapshot.Save(progress);

    std::vector<std::uint8_t> expected = {0xeb, 0x02, 0, 0};
    expected.insert(expected.end(), stage.Bytes().begin(), stage.Bytes().end());
    // The stage body ends with its closing value.
    ASSERT_GE(stage.Bytes().size(), 4u);
    // The damaged-file test flips the last of these four bytes to check that the loader demands
    // them.
    EXPECT_EQ(std::vector<std::uint8_t>(stage.Bytes().end() - 4, stage.Bytes().end()),
              (std::vector<std::uint8_t>{0x15, 0xcd, 0x5b, 0x07}));
    expected.insert(expected.end(), logBytes.begin(), logBytes.end());
    expected.insert(expected.end(), progress.Bytes().begin(), progress.Bytes().end());
    EXPECT_EQ(file, expected);
}

TEST_F(ReplayFileTest, LoadTakesEverythingOverAndAnOldFileKeepsTheProgress) {
    ASSERT_EQ(SaveReplayFile(log, "user_data\\rpl4\\a.rpl4_747", EdStageWork, EdStage, snapshot),
              1);
    const cEdStage savedWork = EdStageWork;
    ReplayLog target;
    GameProgress progress;
    progress.m_nScore = 1;
    // running receives the saved stage work, with its characters and width, and its path becomes
    // the replay file's name. loaded receives the stage data (its width) but no characters.
    cEdStage running;
    cEdStage loaded;
    running.strPath = "kept";
    ASSERT_EQ(LoadReplayFile(target, "user_data\\rpl4\\a.rpl4_747", running, loaded, progress), 1);
    EXPECT_EQ(target.m_nSeed, log.m_nSeed);
    EXPECT_EQ(Ints32(target.m_vecDirRun), Ints32(log.m_vecDirRun));
    EXPECT_EQ(progress.m_nScore, 4321);
    EXPECT_EQ(progress.m_strStageBase, "data\\stg4\\forest.");
    EXPECT_EQ(running.vecChara.Size(), savedWork.vecChara.Size());
    EXPECT_EQ(running.nWidth, EdStage.nWidth);
    EXPECT_EQ(running.strPath, "user_data\\rpl4\\a.rpl4_747");
    EXPECT_TRUE(loaded.vecChara.empty());
    EXPECT_EQ(loaded.nWidth, EdStage.nWidth);

    // A file of version 172 has no progress record: the progress stays as it was.
    RecordWriter old = RecordWriter::ForOldVersion(172);
    old.WriteU32(172);
    EdStageWork.SaveForReplay(old, EdStage);
    log.Save(old);
    Write("user_data\\rpl4\\old.rpl4_747", old.Bytes());
    progress.m_nScore = 5;
    ASSERT_EQ(LoadReplayFile(target, "user_data\\rpl4\\old.rpl4_747", running, loaded, progress),
              1);
    // The score keeps the 5 set before the load, while the log is still read from the old file.
    EXPECT_EQ(progress.m_nScore, 5);
    EXPECT_EQ(target.m_nSeed, log.m_nSeed);
}

TEST_F(ReplayFileTest, DamagedFilesChangeNothing) {
    ASSERT_EQ(SaveReplayFile(log, "user_data\\rpl4\\a.rpl4_747", EdStageWork, EdStage, snapshot),
              1);
    const std::vector<std::uint8_t> whole = Bytes("user_data\\rpl4\\a.rpl4_747");
    RecordWriter stage;
    EdStageWork.SaveForReplay(stage, EdStage);
    // The log starts after the four header bytes and the stage body, so logAt is the offset of the
    // seed field count.
    const std::size_t logAt = 4 + stage.Bytes().size();

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Each cut ends the file inside a different part, so every part must be checked for length on
    // its own.
    cases.push_back({"cut in the stage", {whole.begin(), whole.begin() + logAt / 2}});
    cases.push_back({"cut in the log", {whole.begin(), whole.begin() + logAt + 20}});
    cases.push_back({"cut in the progress", {whole.begin(), whole.end() - 10}});
    std::vector<std::uint8_t> runs = whole;
    // Skipping 12 bytes of seed block, 8 of direction values and 8 of button values lands on the
    // direction-run count, which rises from 2 to 3 while only two values exist.
    runs[logAt + 12 + 8 + 8] = 3;  // three direction runs for two values
    cases.push_back({"counts that differ", runs});
    std::vector<std::uint8_t> zero = whole;
    // Four bytes further on is the first direction run, 1, which is set to 0.
    zero[logAt + 12 + 8 + 8 + 4] = 0;  // a run of no frames
    cases.push_back({"a run of no frames", zero});
    std::vector<std::uint8_t> mark = whole;
    // logAt - 1 is the last byte of the stage body's closing value, so flipping it leaves the body
    // without its closing value.
    mark[logAt - 1] ^= 0xff;
    cases.push_back({"no closing value", mark});
    // A stage with no characters is otherwise written the normal way. The loader must still reject
    // it, as a file with no hero.
    cEdStage heroless = EdStageWork;
    heroless.vecChara.Clear();
    RecordWriter noHero;
    noHero.WriteU32(noHero.Version());
    heroless.SaveForReplay(noHero, EdStage);
    log.Save(noHero);
    snapshot.Save(noHero);
    cases.push_back({"no hero", noHero.Bytes()});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("user_data\\rpl4\\bad.rpl4_747", c.bytes);
        // Each target starts with content (a log holding 5, score 9, widths 77 and 66), so a
        // partial take-over would show. PendingCloses confirms no file is left open after the
        // refusal.
        ReplayLog target = Recorded({{5, 5}});
        GameProgress progress;
        progress.m_nScore = 9;
        cEdStage running;
        running.nWidth = 77;
        cEdStage loaded;
        loaded.nWidth = 66;
        std::string why;
        EXPECT_EQ(LoadReplayFile(target, "user_data\\rpl4\\bad.rpl4_747", running, loaded, progress,
                                 &why),
                  0);
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(Ints16(target.m_vecDirValue), (std::vector<std::int16_t>{5}));
        EXPECT_EQ(progress.m_nScore, 9);
        EXPECT_EQ(running.nWidth, 77);
        EXPECT_EQ(loaded.nWidth, 66);
        EXPECT_EQ(PendingCloses(), 0);
    }
    // A path with no file gives exactly this reason.
    std::string why;
    ReplayLog target;
    GameProgress progress;
    EXPECT_EQ(LoadReplayFile(target, "user_data\\rpl4\\none.rpl4_747", EdStageWork, EdStage,
                             progress, &why),
              0);
    EXPECT_EQ(why, "the file cannot be read");
}

TEST_F(ReplayFileTest, SaveNameTakesTheFirstFreeNumber) {
    // An empty stage base proposes no name at all.
    EXPECT_EQ(ProposeReplayName(""), "");
    // The name comes from the base's last part before the dot, "cave", numbered from 00 in
    // user_data\rpl4.
    EXPECT_EQ(ProposeReplayName("data\\stg4\\cave."), "user_data\\rpl4\\cave_00.rpl4_747");
    Write("user_data\\rpl4\\cave_00.rpl4_747", {1, 0, 0, 0});
    Write("user_data\\rpl4\\cave_01.rpl4_747", {1, 0, 0, 0});
    // With 00 and 01 on disk, the first free number is 02.
    EXPECT_EQ(ProposeReplayName("data\\stg4\\cave."), "user_data\\rpl4\\cave_02.rpl4_747");
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const std::string name =
                "user_data\\rpl4\\cave_" + std::to_string(i) + std::to_string(j) + ".rpl4_747";
            Write(name.c_str(), {1, 0, 0, 0});
        }
    // With all 81 names from 00 to 88 written, each digit 0 to 8, the proposal is cave_88. The
    // base's folder ("other\") does not change the result.
    EXPECT_EQ(ProposeReplayName("other\\cave."), "user_data\\rpl4\\cave_88.rpl4_747");

    // Headless, the script answers the chooser.
    plat::LoadScriptText("dialog save user_data\\rpl4\\mine.rpl4_747\ndialog save cancel\n", "");
    std::string out = "unchanged";
    EXPECT_EQ(ChooseReplaySaveName(out, "data\\stg4\\cave."), 1);
    EXPECT_NE(out.find("mine.rpl4_747"), std::string::npos) << out;
    out = "unchanged";
    // A cancelled chooser returns 0 and leaves out as it was.
    EXPECT_EQ(ChooseReplaySaveName(out, "data\\stg4\\cave."), 0);
    EXPECT_EQ(out, "unchanged");
    plat::ResetScriptState();
}

class ReplayHotKeysTest : public ::testing::Test, public SceneWorld {
protected:
    void SetUp() override {
        SetUpWorld();
        EdSystem.bReplay = 1;
        SceneMgr.m_nTitleChoice = TITLE_FREE;
    }
    void TearDown() override {
        plat::ReleaseAllKeys();
        TearDownWorld();
    }
    // Pumps the pending messages first, then counts the requests of this message whose wParam
    // matches.
    static int Count(std::uint32_t msg, int wParam) {
        Pump();
        int n = 0;
        for (auto [w, l] : Requests(msg)) n += w == wParam;
        return n;
    }
};

// With the key held and no log recorded, each of 121 calls returns 0. Sound 3 plays only on calls
// 1, 61 and 121, and no save is requested.
TEST_F(ReplayHotKeysTest, EmptyLogsOnlyRefuseOncePerSixtyCalls) {
    for (int vk : {VK_F1, VK_F2}) {
        SCOPED_TRACE(vk);
        SentMessages().clear();
        // Resetting before each key makes its count start at call 1 again, independent of the
        // other key.
        ResetReplayHotKeys();
        plat::ReleaseAllKeys();
        plat::SetKeyState(vk, true);
        for (int i = 0; i < 121; ++i) EXPECT_EQ(CheckReplayHotKeys(), 0);
        EXPECT_EQ(Count(WM_USER_PLAYSE, 3), 3);  // calls 1, 61 and 121
        EXPECT_TRUE(Requests(WM_USER_SAVEREPLAY).empty());
    }
}

TEST_F(ReplayHotKeysTest, AKeyOverARecordedLogAsksTheWindowToSave) {
    struct Case {
        int vk;
        int titleChoice;
        int replayOn;
        int sent;  // -1 none, else the wParam
    };
    // F1 in free play sends wParam 0 and F2 in a new game sends wParam 1. A replay title choice,
    // replay turned off, or no key pressed sends nothing and returns 0.
    const Case cases[] = {
        {VK_F1, TITLE_FREE, 1, 0},  {VK_F2, TITLE_NEWGAME, 1, 1}, {VK_F1, TITLE_REPLAY, 1, -1},
        {VK_F1, TITLE_FREE, 0, -1}, {0, TITLE_FREE, 1, -1},
    };
    // Both logs hold one frame each, so neither key meets an empty log.
    CurReplay = Recorded({{1, 0}});
    PrevReplay = Recorded({{2, 0}});
    for (const Case& c : cases) {
        SentMessages().clear();
        plat::ReleaseAllKeys();
        if (c.vk) plat::SetKeyState(c.vk, true);
        SceneMgr.m_nTitleChoice = c.titleChoice;
        EdSystem.bReplay = c.replayOn;
        int handled = -1;
        // The window (this thread) answers; the game thread waits for it.
        ASSERT_TRUE(OnGameThread([&] { handled = CheckReplayHotKeys(); }));
        EXPECT_EQ(handled, c.sent >= 0 ? 1 : 0) << c.vk << " " << c.titleChoice;
        const auto sent = Requests(WM_USER_SAVEREPLAY);
        if (c.sent < 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].first, c.sent);
            // A sent request comes with exactly one sound of wParam 1.
            EXPECT_EQ(Count(WM_USER_PLAYSE, 1), 1);
        }
    }
}

}  // namespace
