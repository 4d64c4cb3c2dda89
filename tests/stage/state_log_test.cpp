// The play-state log: its hash is FNV-1a, sees every value it promises to cover and nothing
// else, and its line reads back to the exact values of the hero.
#include "stage/files/state_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "data/player/game_progress.h"
#include "flow/flow_instance.h"
#include "platform/os/random.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"

namespace {

TEST(StateHash, IsSixtyFourBitFnv1a) {
    struct Case {
        const char* text;
        std::uint64_t hash;
    };
    // Known values for the 64-bit hash; the empty input adds no bytes, so it shows the starting
    // value untouched.
    for (const Case& c : {Case{"", 0xcbf29ce484222325ull}, Case{"a", 0xaf63dc4c8601ec8cull},
                          Case{"foobar", 0x85944171f73967e8ull}}) {
        StateHash h;
        // The size comes from the string, so the terminating zero is not hashed.
        h.AddBytes(c.text, std::string(c.text).size());
        EXPECT_EQ(h.Value(), c.hash) << c.text;
    }
}

class StateLogTest : public ::testing::Test {
protected:
    void SetUp() override { ResetState(); }
    // One hero, one character and one item, all at their defaults; the view at 0, the
    // counters at 0 and the generator at a fixed state.
    void ResetState() {
        Stage.Player.Reset(1);
        Stage.CharaList.Clear();
        Stage.ItemList.Clear();
        Stage.CharaList.Add();
        Stage.ItemList.Add();
        // A fixed seed makes the random state part of the base hash, so advancing the generator
        // shows up as a change.
        plat::srand(7);
        scene.ScrollX().m_dPos = scene.ScrollY().m_dPos = 0;
        scene.SetTimeLeft(0);
        scene.SetTickTotal(0);
        scene.Effects().clear();
        scene.Messages().clear();
        scene.PauseWait() = WaitControl{};
        Progress.m_nScore = 0;
        Progress.m_nStageScore = 0;
        Progress.m_vecSwitch.Clear();
        // The switches are sized to kSwitchCount so that the switch case can write the last index.
        Progress.m_vecSwitch.resize(kSwitchCount, 0);
    }
    // Globals changed here, such as a cleared hero list, are restored so later tests start from
    // the engine's own state.
    void TearDown() override { ResetEngineGlobals(); }
    // Refers to the first character, so it is valid only while the list is non-empty; ResetState
    // always adds one.
    static cCharaActor& Chara() { return *Stage.CharaList.begin(); }

    cGameScene scene;
};

TEST_F(StateLogTest, HashChangesWithEveryCoveredValueAndOnlyWithThose) {
    const std::uint64_t base = HashPlayState(scene);
    EXPECT_EQ(HashPlayState(scene), base) << "the same state, the same hash";

    using Change = std::function<void(cGameScene&)>;
    struct Case {
        const char* what;
        Change change;
    };
    const Case covered[] = {
        {"hero x", [](cGameScene&) { Stage.Player[0].m_dX = 1; }},
        {"hero y", [](cGameScene&) { Stage.Player[0].m_dY = 1; }},
        {"hero vx", [](cGameScene&) { Stage.Player[0].m_dVX = 0.5; }},
        {"hero vy", [](cGameScene&) { Stage.Player[0].m_dVY = 0.5; }},
        {"hero move vx", [](cGameScene&) { Stage.Player[0].m_dMoveVX = 1; }},
        {"hero move vy", [](cGameScene&) { Stage.Player[0].m_dMoveVY = 1; }},
        {"hero hp", [](cGameScene&) { Stage.Player[0].m_nHp = 3; }},
        {"hero dying", [](cGameScene&) { Stage.Player[0].m_bDying = 1; }},
        {"hero falling", [](cGameScene&) { Stage.Player[0].m_bFalling = 1; }},
        {"hero jumping", [](cGameScene&) { Stage.Player[0].m_bJumping = 1; }},
        {"hero airborne", [](cGameScene&) { Stage.Player[0].m_bAirborne = 1; }},
        {"hero jump count", [](cGameScene&) { Stage.Player[0].m_nJumpCount = 2; }},
        {"hero contact left", [](cGameScene&) { Stage.Player[0].m_bContactLeft = 1; }},
        {"hero contact right", [](cGameScene&) { Stage.Player[0].m_bContactRight = 1; }},
        {"hero contact up", [](cGameScene&) { Stage.Player[0].m_bContactUp = 1; }},
        {"hero contact down", [](cGameScene&) { Stage.Player[0].m_bContactDown = 1; }},
        {"hero serial", [](cGameScene&) { Stage.Player[0].m_nSerial = 4; }},
        // A value a bit away from another is another state: the exact bytes count.
        {"a character's x by the last bit", [](cGameScene&) { Chara().m_dX = 1.0000000000000002; }},
        {"a character's y", [](cGameScene&) { Chara().m_dY = -1; }},
        {"a character's hp", [](cGameScene&) { Chara().m_nHp = 1; }},
        {"a character's serial", [](cGameScene&) { Chara().m_nSerial = 9; }},
        {"a character's sp", [](cGameScene&) { Chara().m_nSp = 2; }},
        {"a character's invincibility", [](cGameScene&) { Chara().m_nInvincibleFrames = 3; }},
        {"a character's attacker",
         [](cGameScene&) {
             Chara().m_listHitBy.push_back({1, 4});
         }},
        {"a character's knock-back x", [](cGameScene&) { Chara().m_dKnockVX = 0.25; }},
        {"a character's knock-back y", [](cGameScene&) { Chara().m_dKnockVY = 0.25; }},
        {"a character knocked", [](cGameScene&) { Chara().m_bKnocked = 1; }},
        {"hero sp", [](cGameScene&) { Stage.Player[0].m_nSp = 2; }},
        {"hero's attacker",
         [](cGameScene&) {
             Stage.Player[0].m_listHitBy.push_back({1, 4});
         }},
        {"the score", [](cGameScene&) { Progress.m_nScore = 10; }},
        {"the stage score", [](cGameScene&) { Progress.m_nStageScore = 10; }},
        {"a switch", [](cGameScene&) { Progress.m_vecSwitch[kSwitchCount - 1] = 1; }},
        {"a character's flow", [](cGameScene&) { Chara().m_vecFlow.emplace_back(); }},
        {"an effect more", [](cGameScene& s) { s.Effects().emplace_back(); }},
        {"a character more", [](cGameScene&) { Stage.CharaList.Add(); }},
        {"a character less", [](cGameScene&) { Stage.CharaList.Clear(); }},
        {"an item's x", [](cGameScene&) { Stage.ItemList.begin()->m_dX = 3; }},
        {"an item's y", [](cGameScene&) { Stage.ItemList.begin()->m_dY = 3; }},
        {"an item less", [](cGameScene&) { Stage.ItemList.Clear(); }},
        {"the view x", [](cGameScene& s) { s.ScrollX().m_dPos = 32; }},
        {"the view y", [](cGameScene& s) { s.ScrollY().m_dPos = 32; }},
        {"the time", [](cGameScene& s) { s.SetTimeLeft(5); }},
        {"the ticks", [](cGameScene& s) { s.SetTickTotal(10); }},
        {"the random state", [](cGameScene&) { plat::rand(); }},
        {"a game wait's entry", [](cGameScene& s) { s.Messages().emplace_back(); }},
    };
    for (const Case& c : covered) {
        ResetState();
        // Asserting the base first catches a change that ResetState fails to undo, which would
        // otherwise make the next case pass falsely.
        ASSERT_EQ(HashPlayState(scene), base) << c.what << ": the state was not set back";
        c.change(scene);
        EXPECT_NE(HashPlayState(scene), base) << c.what;
    }

    // A window is followed through its kind, text, size, time, place and opening.
    ResetState();
    // Adding the window already changes the hash (see the covered cases), so each field is
    // compared with this hash rather than with the base.
    MessageWindow& window = scene.Messages().emplace_back();
    const std::uint64_t withWindow = HashPlayState(scene);
    for (std::int32_t MessageWindow::*field :
         {&MessageWindow::nKind, &MessageWindow::nPosition, &MessageWindow::nWidth,
          &MessageWindow::nHeight, &MessageWindow::nRemaining, &MessageWindow::nLastX,
          &MessageWindow::nLastY, &MessageWindow::bManagedById, &MessageWindow::nId}) {
        // Each field is set to 7 and put back to 0 before the next one, so every comparison tests
        // that field alone.
        window.*field = 7;
        EXPECT_NE(HashPlayState(scene), withWindow);
        window.*field = 0;
    }
    window.strText = "a";
    EXPECT_NE(HashPlayState(scene), withWindow);
    window.strText.clear();
    window.dOpening = 1;
    EXPECT_NE(HashPlayState(scene), withWindow);

    // What the log does not promise to cover leaves the hash alone: the frame counter and
    // the state, which the line shows by themselves, and what the last wait left in the wait
    // control, which every wait sets whole before it reads it (a play-back starts without it).
    ResetState();
    scene.SetFrame(50);
    scene.m_nState = GAMESTATE_PAUSE;
    scene.PauseWait().Set(WAIT_MESSAGE, 1, 0, 0);
    scene.PauseWait().m_nFrames = -1;
    scene.PauseWait().m_bDone = 1;
    EXPECT_EQ(HashPlayState(scene), base);
}

TEST_F(StateLogTest, LineShowsTheHeroExactlyAndTheCounts) {
    cHeroActor& hero = Stage.Player[0];
    hero.m_dX = 0.1;
    hero.m_dY = 712.05999999999915;
    hero.m_dVX = -2.5;
    hero.m_dVY = 0.3;
    hero.m_bFalling = 1;
    hero.m_bContactLeft = 1;
    // Flags print as 0 or 1; contacts are left, right, up and down in that order, so left 1 and
    // down 7 give 1001.
    hero.m_bContactDown = 7;  // any non-zero flag shows as 1
    Chara().m_dX = 96.25;
    Chara().m_dY = 0.1;
    Stage.CharaList.Add();
    scene.SetFrame(12);
    scene.m_nState = GAMESTATE_PLAY;
    Progress.m_nLives = 3;
    hero.m_nHp = 7;
    Progress.m_nScore = 250;
    Progress.m_nStageScore = 40;
    Stage.ItemList.Add();

    // The frame number comes from the argument (34), while scene= is the scene's own frame (12).
    // Doubles print with 17 significant digits and no trailing zeros, so -2.5 and 96.25 stay
    // short. charas and items count the list, and cpos lists each character as x,y, the added one
    // at 0,0.
    const std::string line = FormatStateLine(34, scene);
    // Sixteen hex digits plus the terminating zero.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(HashPlayState(scene)));
    EXPECT_EQ(
        line,
        std::string("frame=34 scene=12 state=2 x=0.10000000000000001 ") +
            "y=712.05999999999915 vx=-2.5 vy=0.29999999999999999 dying=0 "
            "falling=1 airborne=0 contacts=1001 charas=2 lives=3 hp=7 score=250 stagescore=40 " +
            "items=2 " + "cpos=96.25,0.10000000000000001;0,0 hash=" + hash);
    // Seventeen digits read back to the very same doubles.
    EXPECT_EQ(std::strtod("0.10000000000000001", nullptr), hero.m_dX);
    EXPECT_EQ(std::strtod("0.29999999999999999", nullptr), hero.m_dVY);
}

TEST_F(StateLogTest, LineShowsTheFirstThreeCharactersInListOrder) {
    struct Case {
        int charas;
        const char* positions;
    };
    for (const Case& c :
         {Case{0, " cpos=- "}, Case{1, " cpos=10,1 "}, Case{4, " cpos=10,1;20,2;30,3 "}}) {
        Stage.CharaList.Clear();
        for (int i = 0; i < c.charas; ++i) {
            cCharaActor& chara = Stage.CharaList.Add();
            chara.m_dX = 10.0 * (i + 1);
            chara.m_dY = i + 1;
        }
        const std::string line = FormatStateLine(1, scene);
        EXPECT_NE(line.find(c.positions), std::string::npos) << c.charas << ": " << line;
    }
}

TEST_F(StateLogTest, WriterAppendsOneLinePerCallAndNothingWithoutAHero) {
    const std::string path = ::testing::TempDir() + "state_log_test.log";
    {
        // Writing a line first shows that the writer appends to an existing file rather than
        // replacing it.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("earlier\n", f);
        std::fclose(f);
    }
    WriteStateLine(path, scene);
    scene.SetFrame(1);
    WriteStateLine(path, scene);
    Stage.Player.Clear();
    // With no hero this call writes nothing, so three lines are expected: the earlier one and two
    // state lines.
    WriteStateLine(path, scene);
    // A folder that does not exist: the run goes on without its log.
    WriteStateLine(::testing::TempDir() + "no-such-folder/state.log", scene);

    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[1024];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    // Removed before the assertions so that the file is deleted even when an ASSERT ends the test
    // early.
    std::remove(path.c_str());
    // Flushed at once: readable while the writer is still open.
    ASSERT_EQ(text.find("earlier\nframe="), 0u) << text;
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3u) << text;
    // scene=0 and scene=1 come from the two calls made before and after SetFrame(1).
    EXPECT_NE(text.find(" scene=0 "), std::string::npos);
    EXPECT_NE(text.find(" scene=1 "), std::string::npos);
}

}  // namespace
