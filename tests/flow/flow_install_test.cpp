/*
 * Checks three parts of the flow code: unrolling loop commands into plain command lists,
 * installing flow definitions onto an actor as linked instances, and resetting an actor from a
 * character record. Command lists are written with `Plain`, `Loop` and `List`, and read back
 * through `Names` (the order of names) and `Bytes` (every saved field). The `FlowInstall` fixture
 * fixes the game speed and the animation database, installs flows into `m_actor`, and checks that
 * each instance points into the actor's own copy of the definitions. `ActorReset` extends it with
 * animation sets and a hero lookup. Both fixtures share `EdStageWork` and `EdDatabase` with the
 * code under test, so `ResetEngineGlobals` runs in every `SetUp` and `TearDown`.
 */
#include "flow/flow_install.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/database/database.h"
#include "data/project/stage_record.h"
#include "flow/flow_instance.h"
#include "platform/os/messages.h"
#include "platform/os/time_units.h"
#include "stage/actors/actor.h"
#include "stage/play/engine_globals.h"
#include "support/cpu_clock.h"

namespace {

// --- Command lists written as text: a letter is a plain command named by it, "L(r,h)" a
// loop, "I(r,h)" an item loop, "i" an item command that shares the loop's number with
// another kind. ---

cEdCommand Plain(const std::string& name, int kind = 0, int type = 1) {
    // Kind 0 is a character command and kind 1 an item command; type 1 is an ordinary command in
    // both, so it is never taken for a loop.
    cEdCommand cmd;
    cmd.nCmdKind = static_cast<std::int8_t>(kind);
    cmd.nCmdType = static_cast<std::int8_t>(type);
    cmd.strText = name;
    return cmd;
}

cEdCommand Loop(int repeat, int following, int kind = 0) {
    cEdCommand cmd;
    cmd.nCmdKind = static_cast<std::int8_t>(kind);
    // A character loop is type 39 and an item loop type 24. The "not loops" case swaps these
    // pairings, which shows that it is the pair of kind and type that marks a loop, not the type
    // alone.
    cmd.nCmdType = static_cast<std::int8_t>(kind == 0 ? 39 : 24);
    // The first parameter is the repeat count and the second the number of following commands that
    // form the repeated block.
    cmd.vecParam = {repeat, following};
    cmd.strText = "loop";
    return cmd;
}

// Copies each braced command into a `CheckedVector`, the list type the unroll and install
// functions take.
CheckedVector<cEdCommand> List(std::initializer_list<cEdCommand> cmds) {
    CheckedVector<cEdCommand> list;
    for (const cEdCommand& c : cmds) list.push_back(c);
    return list;
}

// The names in order; a loop left in the list shows as "*".
std::string Names(const CheckedVector<cEdCommand>& list) {
    std::string out;
    // `IsLoopCommand` decides what prints as "*". Every other command adds its text, so each
    // expected string has one letter per command.
    for (const cEdCommand& c : list) out += IsLoopCommand(c) ? std::string("*") : c.strText;
    return out;
}

// Every command's saved bytes, in order: equal lists hold equal commands.
std::vector<std::vector<std::uint8_t>> Bytes(CheckedVector<cEdCommand> list) {
    // The list is taken by value, so saving every command leaves the caller's list as it was.
    // Equal results mean every saved field matches, not just the names.
    std::vector<std::vector<std::uint8_t>> out;
    for (cEdCommand& c : list) out.push_back(c.SaveToBytes());
    return out;
}

// Shared plain commands; each copy of one in a list prints as its letter.
const cEdCommand P = Plain("P");
const cEdCommand Q = Plain("Q");
const cEdCommand R = Plain("R");
const cEdCommand S = Plain("S");
const cEdCommand X = Plain("X");

// `list` is unrolled in place by each test, and `expected` holds the names left afterwards.
struct UnrollCase {
    const char* what;
    CheckedVector<cEdCommand> list;
    const char* expected;
};

std::vector<UnrollCase> UnrollCases() {
    // Each loop is replaced by its block repeated `repeat` times. With `{P, Loop(3,2), Q, R, S}`
    // the block `QR` runs three times, giving `PQRQRQRS`. A count of 0, 1 or below, or a negative
    // block, leaves the block running once. A block longer than the rest of the list repeats only
    // what follows. In the case of the block reaching into the next copy, the outer unroll gives
    // `X, L, X, L`. The first inner loop then repeats the second `X` three times, and the last
    // loop has nothing after it, which gives `XXXX`.
    return {
        {"count 3 over two", List({P, Loop(3, 2), Q, R, S}), "PQRQRQRS"},
        {"count 0 runs the block once", List({P, Loop(0, 2), Q, R, S}), "PQRS"},
        {"count 1 runs the block once", List({P, Loop(1, 2), Q, R, S}), "PQRS"},
        {"negative count", List({P, Loop(-4, 2), Q, R}), "PQR"},
        {"negative block", List({P, Loop(3, -2), Q, R}), "PQR"},
        {"block beyond the end", List({P, Loop(3, 5), Q, R}), "PQRQRQR"},
        {"loop as the last command", List({P, Q, Loop(3, 2)}), "PQ"},
        {"only a loop", List({Loop(5, 5)}), ""},
        {"nested 2 x 3", List({Loop(2, 2), Loop(3, 1), X, S}), "XXXXXXS"},
        {"nested block in the middle", List({Loop(2, 3), P, Loop(2, 1), Q, R}), "PQQPQQR"},
        // The inner loop of the first copy repeats the start of the second copy.
        {"inner block reaching into the next copy", List({Loop(2, 2), X, Loop(3, 1)}), "XXXX"},
        {"two loops in a row", List({Loop(2, 1), P, Loop(3, 1), Q}), "PPQQQ"},
        {"item loop", List({Plain("P", 1, 3), Loop(2, 1, 1), Plain("Q", 1, 3)}), "PQQ"},
        // Character type 24 and item type 39 are other commands.
        {"not loops", List({Plain("V", 0, 24), Plain("W", 1, 39)}), "VW"},
    };
}

// `UnrollFirstLoop` returns 1 while it wrote out a loop and 0 once none is left. The `ASSERT_LT`
// bound of 100 rounds stops a case that never finishes.
TEST(FlowUnroll, FirstLoopAgainAndAgainWritesOutEveryLoop) {
    for (UnrollCase& c : UnrollCases()) {
        int rounds = 0;
        while (UnrollFirstLoop(c.list) == 1) ASSERT_LT(++rounds, 100) << c.what;
        EXPECT_EQ(Names(c.list), c.expected) << c.what;
    }
}

// `UnrollAllLoops` returns 0 on success and must leave the same names as the step-by-step
// unrolling.
TEST(FlowUnroll, AllLoopsAtOnceGivesTheSameList) {
    for (UnrollCase& c : UnrollCases()) {
        EXPECT_EQ(UnrollAllLoops(c.list), 0) << c.what;
        EXPECT_EQ(Names(c.list), c.expected) << c.what;
    }
}

TEST(FlowUnroll, FirstLoopUnrollsOnlyTheFirst) {
    CheckedVector<cEdCommand> list = List({P, Loop(2, 1), Q, Loop(2, 1), R});
    // Only the first loop is written out here; the second stays in the list and prints as "*".
    EXPECT_EQ(UnrollFirstLoop(list), 1);
    EXPECT_EQ(Names(list), "PQQ*R");
    EXPECT_EQ(UnrollFirstLoop(list), 1);
    EXPECT_EQ(Names(list), "PQQRR");
    // A call on a list without loops returns 0 and changes nothing.
    EXPECT_EQ(UnrollFirstLoop(list), 0);
}

// `Loop(3,1)` over `q` yields three commands. Each must save to the same bytes as `q`, so the
// parameters and the time are copied along with the name.
TEST(FlowUnroll, CopiesAreWholeCommands) {
    cEdCommand q = Plain("Q");
    q.vecParam = {7, 8};
    q.nTime = 12;
    CheckedVector<cEdCommand> list = List({Loop(3, 1), q});
    ASSERT_EQ(UnrollAllLoops(list), 0);
    ASSERT_EQ(list.Size(), 3u);
    for (cEdCommand& c : list) EXPECT_EQ(c.SaveToBytes(), q.SaveToBytes());
}

// Every expected value fits `n - 1 + block * (repeat - 1)`, with the block cut to the commands
// after `at`. Tracing `{5, 1, 3, 2}`: removing the loop leaves 4 commands, and two more runs of a
// 2-command block add 4, for 8. In `{3, 2, 3, 2}` the loop is last, so the block is empty and the
// count is 2. The last case only fits in 64 bits.
TEST(FlowUnroll, CountAfterOneLoopInSixtyFourBits) {
    struct {
        std::int64_t n, at, repeat, following, expected;
    } cases[] = {
        {5, 1, 3, 2, 8}, {5, 1, 1, 2, 4},
        {4, 1, 3, 5, 7},  // only the two that follow repeat
        {3, 2, 3, 2, 2}, {3, 0, 2147483647, 2, 2 + 2147483646LL * 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnrolledCount(c.n, c.at, c.repeat, c.following), c.expected) << c.n;
}

// A list beyond 2^24 commands is a failed allocation: reported, nothing built.
TEST(FlowUnroll, TooLargeFails) {
    // A result over this many commands fails. The cases exceed it directly, through the largest
    // counts, or only after an outer loop has made a copy of an inner one.
    const int limit = 1 << 24;
    struct {
        const char* what;
        CheckedVector<cEdCommand> list;
    } cases[] = {
        {"one over the limit", List({P, Loop(limit + 1, 1), Q})},
        {"largest counts", List({Loop(2147483647, 2147483647), P, Q})},
        {"grows in a repeated block", List({Loop(2, 2), Loop(limit, 1), P, Q})},
    };
    for (auto& c : cases) {
        // `first` keeps the original list. It serves both for the byte comparison after the
        // all-at-once attempt and for the step-by-step run.
        CheckedVector<cEdCommand> first = c.list;
        EXPECT_EQ(UnrollAllLoops(c.list), kUnrollFailed) << c.what;
        EXPECT_EQ(Bytes(c.list), Bytes(first)) << c.what << ": the list is unchanged";
        int result = 1;
        // `result` starts at 1, so at least one step runs. Up to 10 steps let the growing-block
        // case unroll its outer loop before the inner one fails.
        for (int rounds = 0; rounds < 10 && result == 1; ++rounds) result = UnrollFirstLoop(first);
        EXPECT_EQ(result, kUnrollFailed) << c.what;
    }
    CheckedVector<cEdCommand> list = List({P, Loop(limit + 1, 1), Q});
    // A single failing step also leaves the list untouched: the loop is still there as "*".
    EXPECT_EQ(UnrollFirstLoop(list), kUnrollFailed);
    EXPECT_EQ(Names(list), "P*Q");
}

// A loop that repeats the loop behind it in place never ends when written out: the work
// limit ends it as a failure.
TEST(FlowUnroll, EndlessLoopsFail) {
    // The first loop's block is the second loop, so writing it out rebuilds `Loop, Loop, P` every
    // time. Only the bound of 1000 passed to `UnrollAllLoops` ends it.
    CheckedVector<cEdCommand> list = List({Loop(2, 1), Loop(2, 1), P});
    const auto before = Bytes(list);
    EXPECT_EQ(UnrollAllLoops(list, 1000), kUnrollFailed);
    // A failure leaves every command's bytes as they were before the call.
    EXPECT_EQ(Bytes(list), before);
}

// Under the default limits the work on large commands stays small: the commands are not
// copied while the loops are worked out, only into the finished list.
TEST(FlowUnroll, EndlessLoopsOfLargeCommandsFailQuickly) {
    cEdCommand heavy = Loop(2, 1);
    // Resizing keeps the repeat of 2 and the block of 1 in the first two slots and pads the rest
    // with 5s, which makes each command's saved form large.
    heavy.vecParam.resize(10000, 5);
    struct {
        const char* what;
        CheckedVector<cEdCommand> list;
    } cases[] = {
        {"loop repeating itself", List({heavy, heavy, X})},
        {"block of two loops", List({Loop(2, 2), heavy, heavy, X})},
    };
    for (auto& c : cases) {
        const auto before = Bytes(c.list);
        // Thread CPU time is measured rather than wall time, and the bound is scaled by
        // `kSanitizerSlowdown` for instrumented builds.
        const auto start = testsupport::ThreadCpuTime();
        EXPECT_EQ(UnrollAllLoops(c.list), kUnrollFailed) << c.what;
        const auto took = testsupport::ThreadCpuTime() - start;
        EXPECT_LT(took, std::chrono::milliseconds(1000) * testsupport::kSanitizerSlowdown)
            << c.what;
        EXPECT_EQ(Bytes(c.list), before) << c.what;
    }
}

// Random short lists: unrolling all loops at once gives the list that unrolling the first
// loop again and again gives, or both fail to end within the bounds.
TEST(FlowUnroll, AllLoopsAtOnceMatchesFirstLoopRepeatedOnRandomLists) {
    // The fixed seed makes the 20000 lists the same on every run.
    std::mt19937 gen(1);
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        CheckedVector<cEdCommand> list;
        // Each list holds 1 to 7 commands.
        const int n = 1 + static_cast<int>(gen() % 7);
        for (int i = 0; i < n; ++i) {
            if (gen() % 2) {
                const int kind = static_cast<int>(gen() % 2);
                // Repeats run from -1 to 3 and blocks from -1 to 4. So negative, zero and
                // past-the-end values all occur, for both character and item loops.
                const int repeat = static_cast<int>(gen() % 5) - 1;
                const int following = static_cast<int>(gen() % 6) - 1;
                list.push_back(Loop(repeat, following, kind));
            } else {
                // Each plain command is named by its position ('a' + i), so the names in a failure
                // message show where each command came from.
                list.push_back(Plain(std::string(1, static_cast<char>('a' + i))));
            }
        }
        CheckedVector<cEdCommand> all = list;
        CheckedVector<cEdCommand> first = list;
        // Both runs are bounded by size: a bound of 300 for the all-at-once run, and at most 100
        // steps or a list over 300 commands for the stepwise one.
        const int allResult = UnrollAllLoops(all, 300);
        int firstResult = 1;
        for (int steps = 0; steps < 100 && firstResult == 1 && first.Size() <= 300; ++steps)
            firstResult = UnrollFirstLoop(first);
        // When the all-at-once run fails, the stepwise run must not have ended with 0, and the
        // failed list must still equal the input.
        if (allResult != 0) {
            EXPECT_NE(firstResult, 0) << Names(list);
            EXPECT_EQ(Bytes(all), Bytes(list)) << Names(list);
            continue;
        }
        ASSERT_EQ(firstResult, 0) << Names(list);
        EXPECT_EQ(Bytes(all), Bytes(first)) << Names(list);
        ++compared;
    }
    // At least 15000 rounds must end in a real comparison, so the test cannot pass with mostly
    // failing lists.
    EXPECT_GT(compared, 15000) << compared;
}

// A loop command with too few parameters goes through the checked access, which asks the
// main window to close; its counts are read once, however often it is copied.
int s_closeRequests = 0;
// Window procedure that counts close requests and handles nothing else.
plat::LRESULT CountCloses(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_CLOSE) ++s_closeRequests;
    return 0;
}

TEST(FlowUnroll, ShortLoopCommandIsReportedOnce) {
    plat::HWND window = plat::CreateWindow(CountCloses);
    ASSERT_NE(window, nullptr);
    const plat::HWND savedMain = hWndMain;
    // `hWndMain` is pointed at this window so that close requests reach `CountCloses`; the old
    // value is put back at the end.
    hWndMain = window;
    s_closeRequests = 0;

    cEdCommand shortLoop = Loop(0, 0);
    // The outer loop makes 1000 copies of this short loop. Each copy runs its block once, so the
    // list ends as 1000 `P`s.
    shortLoop.vecParam = {1};  // the missing count reads as the first one: one run
    CheckedVector<cEdCommand> list = List({Loop(1000, 2), shortLoop, P});
    EXPECT_EQ(UnrollAllLoops(list), 0);
    EXPECT_EQ(Names(list), std::string(1000, 'P'));

    plat::MSG msg;
    while (plat::PeekMessage(&msg, nullptr, true)) plat::DispatchMessage(&msg);
    EXPECT_EQ(s_closeRequests, 1);
    hWndMain = savedMain;
    plat::DestroyWindow(window);
}

// --- Installation on an actor. ---

cEdAnime Anime(std::initializer_list<std::pair<int, int>> frames) {
    cEdAnime anime;
    // Starts from an empty frame list, so the animation holds exactly the given frames.
    anime.vecFrame.Clear();
    for (const auto& [time, key] : frames) {
        cEdAnimeFrame frame;
        // The pattern is ten times the time, so each frame's pattern shows which frame it came
        // from in the sequences checked later.
        frame.nPattern = time * 10;
        frame.nTime = time;
        frame.bKeyFrame = key;
        anime.vecFrame.push_back(frame);
    }
    return anime;
}

class FlowInstall : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        EdStageWork.SetGameSpeed(10);  // b = 10
        // Anime 1: lead of (2 + 3) × 6 = 30 frames; anime 2 acts at once.
        EdDatabase.vecAnime.Clear();
        // Index 0 holds an empty animation, so indices 1 and 2 match the `anime` values passed to
        // `Timed`.
        EdDatabase.vecAnime.push_back(Anime({}));
        EdDatabase.vecAnime.push_back(Anime({{2, 0}, {3, 0}, {4, 1}, {5, 0}}));
        EdDatabase.vecAnime.push_back(Anime({{4, 1}}));
    }
    // Resetting the globals afterwards keeps this database and game speed out of other tests.
    void TearDown() override { ResetEngineGlobals(); }

    // `time` is in tenths: at `b = 10` with no increase, `Timed(10)` lasts 10 × 10 × 6 = 600
    // ticks. `anime` indexes `EdDatabase.vecAnime`, and a nonzero `parallel` marks a command that
    // takes no time in the flow.
    static cEdCommand Timed(int time, int anime = 0, int parallel = 0, int type = 1) {
        cEdCommand cmd = Plain("T", 0, type);
        cmd.nTime = static_cast<std::int16_t>(time);
        cmd.nAnime = static_cast<std::int16_t>(anime);
        cmd.bParallel = static_cast<std::int8_t>(parallel);
        return cmd;
    }
    // `keyLevel` 0 is an edge-triggered flow and 1 a level-triggered one. `keys` adds that many
    // default key conditions.
    static cEdFlow Flow(std::initializer_list<cEdCommand> cmds, int keyLevel = 0, int keys = 0) {
        cEdFlow flow;
        for (const cEdCommand& c : cmds) flow.vecCommand.push_back(c);
        flow.bKeyLevel = static_cast<std::int8_t>(keyLevel);
        for (int k = 0; k < keys; ++k) flow.vecKeyCondition.push_back(cEdKeyCondition());
        return flow;
    }
    // Every instance i refers to definition i of the record copy, its key conditions and
    // its commands.
    static void ExpectLinked(cActorBase& a) {
        // The sizes must match before the loops index both lists.
        ASSERT_EQ(a.m_vecFlow.Size(), a.m_Chara.vecFlow.Size());
        for (int i = 0; i < static_cast<int>(a.m_vecFlow.Size()); ++i) {
            FlowInstance& inst = a.m_vecFlow[i];
            cEdFlow& def = a.m_Chara.vecFlow[i];
            EXPECT_EQ(inst.m_nIndex, i);
            // Instances point into the actor's own copy `m_Chara.vecFlow`, not into the list
            // passed to `InstallFlows`. Any insert or growth of that copy must therefore relink
            // every instance.
            EXPECT_EQ(inst.m_pFlow, &def);
            ASSERT_EQ(inst.m_vecCmd.Size(), def.vecCommand.Size()) << i;
            for (int c = 0; c < static_cast<int>(def.vecCommand.Size()); ++c)
                EXPECT_EQ(inst.m_vecCmd[c].m_pCmd, &def.vecCommand[c]) << i << "," << c;
            ASSERT_EQ(inst.m_vecKeyCond.Size(), def.vecKeyCondition.Size()) << i;
            for (int k = 0; k < static_cast<int>(def.vecKeyCondition.Size()); ++k)
                EXPECT_EQ(inst.m_vecKeyCond[k], &def.vecKeyCondition[k]) << i << "," << k;
        }
    }
    // Installs one flow of these commands as the actor's own; its cues.
    CheckedVector<FlowCue> CuesOf(std::initializer_list<cEdCommand> cmds) {
        m_actor.m_Chara.vecFlow.Clear();
        m_actor.m_Chara.vecFlow.push_back(Flow(cmds));
        EXPECT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
        return m_actor.m_vecFlow[0].m_vecCue;
    }

    // gtest builds a new fixture for each test, so every test starts from a default actor.
    cCharaActor m_actor;
};

// The duration is `(inc × clone + base) × b × 6` ticks. For `{2, 5, 3, 10}`: (3 × 2 + 5) × 10 × 6
// = 660. With clone 0 the increase drops out, giving 5 × 60 = 300. A negative increase can shorten
// the time: (−6 + 10) × 4 × 6 = 96.
TEST_F(FlowInstall, DurationIsIncreaseTimesCloneAndBaseInTicks) {
    struct {
        int clone, base, inc, level, expected;
    } cases[] = {
        {2, 5, 3, 10, (3 * 2 + 5) * 10 * 6},
        {0, 5, 3, 10, 300},
        {3, 10, -2, 4, (-2 * 3 + 10) * 4 * 6},
        {1, 0, 0, 10, 0},
        // The 32-bit product of a damaged file's values wraps as the old program's did.
        {32767, 32767, 32767, 10,
         static_cast<std::int32_t>(
             static_cast<std::uint32_t>((32767u * 32767u + 32767u) * 10u * 6u))},
    };
    for (const auto& c : cases) {
        // Each case sets its own speed level, which is `b` in the formula.
        EdStageWork.SetGameSpeed(c.level);
        cEdCommand cmd = Timed(c.base);
        cmd.nTimeInc = static_cast<std::int16_t>(c.inc);
        EXPECT_EQ(CommandDurationTicks(cmd, c.clone), c.expected) << c.clone << " " << c.base;
        // The installed instance takes the clone value from the actor, so it must equal the direct
        // `CommandDurationTicks` call.
        m_actor.m_nCloneValue = static_cast<std::int16_t>(c.clone);
        m_actor.m_Chara.vecFlow.Clear();
        m_actor.m_Chara.vecFlow.push_back(Flow({cmd}));
        ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
        EXPECT_EQ(m_actor.m_vecFlow[0].m_vecCmd[0].m_nDuration, c.expected);
    }
}

TEST_F(FlowInstall, MoveSpeedsAndChoiceComeFromTheMoveRecord) {
    // Type 2 is one of the types whose move record is read at installation.
    cEdCommand cmd = Timed(1, 0, 0, 2);
    cEdMove::Create(cmd.spMove);
    cmd.spMove->nSpeed = 10;
    cmd.spMove->nSpeedInc = 2;
    cmd.spMove->bInertia = 1;
    cmd.spMove->nMaxSpeed = 40;
    cmd.spMove->nDirection = 5;
    cEdCommand still = cmd;
    still.spMove->bInertia = 0;  // copies are deep: cmd keeps its own move
    m_actor.m_nCloneValue = 3;
    m_actor.m_Chara.vecFlow.Clear();
    m_actor.m_Chara.vecFlow.push_back(Flow({cmd, still, Timed(1)}));
    ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
    const CheckedVector<cCommandInstance>& ci = m_actor.m_vecFlow[0].m_vecCmd;
    // The speed is `(inc × clone + speed) × 0.1 / b` = (2 × 3 + 10) × 0.01 = 0.16 dots a tick.
    EXPECT_DOUBLE_EQ(ci[0].m_dSpeed, (2 * 3 + 10) * 0.1 / 10);
    EXPECT_DOUBLE_EQ(ci[0].m_dMaxSpeed, 40 * 0.1 / 10);
    EXPECT_EQ(ci[0].m_nMoveChoice, 5);
    EXPECT_DOUBLE_EQ(ci[1].m_dSpeed, (2 * 3 + 10) * 0.1 / 10);
    // Without inertia the maximum speed stays 0, even though the move record gives 40.
    EXPECT_EQ(ci[1].m_dMaxSpeed, 0);
    EXPECT_EQ(ci[2].m_dSpeed, 0);  // no move record
}

// What the installation leaves in a command's instance, by type, for one move record: a
// speed of 1 tenth-dot a frame (0.01 dots a tick at b = 10) over 6 half blocks (96 dots),
// the time given by the speed; a homing or circle radius of 2; a jump of 3 half blocks.
TEST_F(FlowInstall, MoveSetupsByCommandType) {
    // Set once before the loop, so `JumpSpeedForHbl` and `JumpTime` in the jump check see the same
    // world as the installation did.
    EdStageWork.dGravity = 0.4;
    EdStageWork.SetGameSpeed(10);
    const int b = 10;
    const double speed = 0.1 / b;
    // One tenth at b = 10 is 1 × 10 × 6 = 60 ticks.
    const int plain = 1 * b * 6;  // the command's own time of one tenth
    enum Setup { kNone, kDistance, kCircle, kHoming, kJump };
    // The range reaches one type below 0 and one above 39, so unknown types show the plain setup
    // too.
    for (int type = -1; type <= 40; ++type) {
        if (type == 39) continue;  // the loop is written out, not installed
        SCOPED_TRACE(type);
        Setup setup = kNone;
        if (type == 2 || type == 3 || type == 5 || type == 7) setup = kDistance;
        if (type == 4) setup = kCircle;
        if (type == 6) setup = kHoming;
        if (type == 10) setup = kJump;

        cEdCommand cmd = Timed(1, 0, 0, type);
        // The third parameter, 3, is the jump height in half blocks read by type 10.
        cmd.vecParam = {0, 0, 3, 0, 0};
        cEdMove::Create(cmd.spMove);
        cEdMove& move = *cmd.spMove;
        move.nSpeed = 1;
        move.nTiming = 2;
        move.nDistance = 6;
        move.nHoming = 2;
        m_actor.m_Chara.vecFlow.Clear();
        m_actor.m_Chara.vecFlow.push_back(Flow({cmd}));
        ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
        const cCommandInstance& ci = m_actor.m_vecFlow[0].m_vecCmd[0];
        const cEdCommand& installed = m_actor.m_Chara.vecFlow[0].vecCommand[0];

        switch (setup) {
            case kNone:
                EXPECT_EQ(ci.m_nDuration, plain);
                EXPECT_DOUBLE_EQ(ci.m_dSpeed, speed);
                EXPECT_EQ(ci.m_nRadius, 0);
                break;
            case kDistance:
                // The time it takes to cover the distance at the speed, truncated.
                EXPECT_EQ(ci.m_nDuration, static_cast<int>(96 / speed));
                EXPECT_DOUBLE_EQ(ci.m_dSpeed, speed);
                EXPECT_EQ(ci.m_nRadius, 0);
                break;
            case kCircle:
                // 2 half blocks of radius and the angles in b-th degrees; this timing leaves
                // the time and the speed alone.
                EXPECT_EQ(ci.m_nDuration, plain);
                EXPECT_DOUBLE_EQ(ci.m_dSpeed, speed);
                // A radius of 2 half blocks is 2 × 16 dots, kept in `b`-ths: 320. The end angle
                // takes the distance 6 as degrees, 6 × b = 60.
                EXPECT_EQ(ci.m_nRadius, 2 * 16 * b);
                EXPECT_EQ(ci.m_nStartAngle, 0);
                EXPECT_EQ(ci.m_nEndAngle, 6 * b);
                break;
            case kHoming:
                // The homing delay in ticks, and the time by the distance.
                EXPECT_EQ(ci.m_nRadius, 2 * b);
                EXPECT_EQ(ci.m_nDuration, static_cast<int>(96 / speed));
                break;
            case kJump:
                // The jump's launch speed (upward), and its time to the top becomes the
                // command's time, in the actor's copy of the record.
                EXPECT_LT(ci.m_dSpeed, 0);
                EXPECT_DOUBLE_EQ(ci.m_dSpeed, m_actor.JumpSpeedForHbl(3));
                EXPECT_EQ(installed.nTime, m_actor.JumpTime(3));
                EXPECT_NE(installed.nTime, 1);
                // The rewritten time in tenths gives the duration by the usual × b × 6.
                EXPECT_EQ(ci.m_nDuration, installed.nTime * b * 6);
                break;
        }
        // Only the jump rewrites `nTime` in the actor's copy; every other type keeps the record's
        // 1.
        if (setup != kJump) {
            EXPECT_EQ(installed.nTime, 1);
        }
    }
}

TEST_F(FlowInstall, OwnListUnrollsAndReplacesEveryInstance) {
    m_actor.m_nNextFlowKey = 7;
    // Five stale instances must all be replaced: `ExpectLinked` then requires exactly two.
    m_actor.m_vecFlow.resize(5);
    m_actor.m_Chara.vecFlow.Clear();
    m_actor.m_Chara.vecFlow.push_back(Flow({P, Loop(3, 2), Q, R, S}, 0, 2));
    m_actor.m_Chara.vecFlow.push_back(Flow({Timed(2)}, 1, 1));
    EXPECT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 2);
    // The loop is unrolled in the actor's copy of the definition, not only in the instances.
    EXPECT_EQ(Names(m_actor.m_Chara.vecFlow[0].vecCommand), "PQRQRQRS");
    ExpectLinked(m_actor);
    EXPECT_EQ(m_actor.m_vecFlow[0].m_nKey, 7);
    EXPECT_EQ(m_actor.m_vecFlow[1].m_nKey, 8);
    // Keys are handed out from `m_nNextFlowKey` (7 and 8), which then points past them.
    EXPECT_EQ(m_actor.m_nNextFlowKey, 9);
    // Not inserted: no edge latch, nothing running.
    for (FlowInstance& inst : m_actor.m_vecFlow) {
        EXPECT_EQ(inst.m_bKeyEdgeLatch, 0);
        EXPECT_EQ(inst.m_bRunning, 0);
    }
}

TEST_F(FlowInstall, ListOfElsewhereBecomesTheActorsOwn) {
    CheckedVector<cEdFlow> flows;
    flows.push_back(Flow({P, Q}, 0, 1));
    EXPECT_EQ(InstallFlows(m_actor, flows, 0, -1), 1);
    ExpectLinked(m_actor);
    EXPECT_EQ(Names(m_actor.m_Chara.vecFlow[0].vecCommand), "PQ");
}

TEST_F(FlowInstall, InsertingPlacesDefinitionsAndInstancesAndRelinks) {
    struct {
        int position;
        int offset;  // where the two new flows land among the old A, B
    } cases[] = {{0, 0}, {1, 1}, {-1, 2}, {2, 2}, {99, 2}, {-5, 2}};
    for (const auto& c : cases) {
        cCharaActor actor;
        actor.m_Chara.vecFlow.push_back(Flow({Plain("A")}, 0, 1));
        actor.m_Chara.vecFlow.push_back(Flow({Plain("B"), Plain("B")}, 0, 2));
        ASSERT_EQ(InstallFlows(actor, actor.m_Chara.vecFlow, 0, -1), 2);
        // Marks B's instance as running, to check that inserting keeps old instances' state.
        actor.m_vecFlow[1].m_bRunning = 1;  // the state of old instances stays

        CheckedVector<cEdFlow> added;
        added.push_back(Flow({Loop(2, 1), Plain("E")}, 0, 1));  // edge-triggered
        added.push_back(Flow({Plain("L")}, 1, 1));              // level-triggered
        EXPECT_EQ(InstallFlows(actor, added, 1, c.position), 2) << c.position;
        // The list passed in is itself unrolled in place: `Loop(2,1), E` becomes `EE`.
        EXPECT_EQ(Names(added[0].vecCommand), "EE") << "the given list is unrolled";

        ExpectLinked(actor);
        std::string order;
        for (cEdFlow& f : actor.m_Chara.vecFlow) order += f.vecCommand[0].strText;
        std::string expected = "AB";
        expected.insert(static_cast<std::size_t>(c.offset), "EL");
        EXPECT_EQ(order, expected) << c.position;
        // B's instance is pushed to index 3 when the new pair lands before it (offset 0 or 1), and
        // stays at 1 otherwise.
        const int old = c.offset <= 1 ? 3 : 1;  // where B's instance went
        EXPECT_EQ(actor.m_vecFlow[old].m_nKey, 1) << c.position;
        EXPECT_EQ(actor.m_vecFlow[old].m_bRunning, 1) << c.position;
        // New keys continue after A's 0 and B's 1. Only the edge-triggered new flow gets its edge
        // latch set.
        EXPECT_EQ(actor.m_vecFlow[c.offset].m_nKey, 2);
        EXPECT_EQ(actor.m_vecFlow[c.offset].m_bKeyEdgeLatch, 1);
        EXPECT_EQ(actor.m_vecFlow[c.offset + 1].m_nKey, 3);
        EXPECT_EQ(actor.m_vecFlow[c.offset + 1].m_bKeyEdgeLatch, 0);
    }
}

TEST_F(FlowInstall, InsertingTheOwnListCopiesItOnce) {
    m_actor.m_Chara.vecFlow.push_back(Flow({P}, 0, 1));
    m_actor.m_Chara.vecFlow.push_back(Flow({Q}, 1));
    ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 2);
    // The own list is copied once before inserting at position 1, so `[P, Q]` becomes `P, P, Q, Q`
    // rather than taking in its own growth.
    EXPECT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 1, 1), 2);
    ExpectLinked(m_actor);
    std::string order;
    for (cEdFlow& f : m_actor.m_Chara.vecFlow) order += Names(f.vecCommand);
    EXPECT_EQ(order, "PPQQ");
}

TEST_F(FlowInstall, UnrollFailureLeavesTheActorAlone) {
    m_actor.m_Chara.vecFlow.push_back(Flow({P}));
    ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
    CheckedVector<cEdFlow> added;
    // 2^25 runs exceed the 2^24-command limit, so unrolling fails before anything is installed.
    added.push_back(Flow({Loop(1 << 25, 1), P}));
    // Both appending (1) and replacing (0) must fail without touching the definitions, the key
    // counter or the links.
    for (int insert : {1, 0}) {
        EXPECT_EQ(InstallFlows(m_actor, added, insert, -1), kInstallFailed);
        EXPECT_EQ(m_actor.m_Chara.vecFlow.Size(), 1u);
        EXPECT_EQ(m_actor.m_nNextFlowKey, 1);
        ExpectLinked(m_actor);
    }
}

// Fields print in the order start, anime, skip, length, hold, flag. In the first case, 600 + 60
// ticks come before the animated command, and a lead of 300 starts its cue at 360. When fewer
// frames come first, the rest of the lead is skipped: 6 frames of 30 leave a skip of 24 and a
// length of 6. The hold is the command's own time in frames, 2 × 6 = 12. The flag is 0 in both
// cases whose command has type 12.
TEST_F(FlowInstall, CuesEndTheAnimationWhenItsCommandStarts) {
    // b = 10; anime 1 has a lead of 30 frames = 300 ticks, anime 2 none.
    struct {
        const char* what;
        std::vector<cEdCommand> cmds;
        std::vector<FlowCue> cues;
    } cases[] = {
        {"long enough before",
         {Timed(10), Timed(1), Timed(2, 1, 0, 2)},
         {{600 + 60 - 300, 1, 0, 30, 12, 1}}},
        {"exactly long enough", {Timed(5), Timed(2, 1)}, {{0, 1, 0, 30, 12, 1}}},
        {"too short: starts with the flow, skipped in part",
         {Timed(1), Timed(3, 1, 0, 12)},
         {{0, 1, 24, 6, 18, 0}}},
        {"first command: only the held pose", {Timed(2, 1, 0, 12)}, {{0, 1, 30, 0, 12, 0}}},
        {"parallel commands take no time", {Timed(10, 0, 1), Timed(2, 1)}, {{0, 1, 30, 0, 12, 1}}},
        {"key frame first: at the command's start",
         {Timed(1), Timed(1, 0, 1), Timed(1, 2)},
         {{60, 2, 0, 0, 6, 1}}},
        {"one cue per animated command, in order",
         {Timed(10, 2), Timed(10), Timed(1, 1)},
         {{0, 2, 0, 0, 60, 1}, {1200 - 300, 1, 0, 30, 6, 1}}},
        {"no animations", {Timed(1), Timed(2)}, {}},
    };
    for (auto& c : cases) {
        m_actor.m_Chara.vecFlow.Clear();
        cEdFlow flow;
        for (const cEdCommand& cmd : c.cmds) flow.vecCommand.push_back(cmd);
        m_actor.m_Chara.vecFlow.push_back(flow);
        // Each case installs into a fresh single-flow list, so cues of earlier cases cannot
        // remain.
        ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
        const CheckedVector<FlowCue>& got = m_actor.m_vecFlow[0].m_vecCue;
        ASSERT_EQ(got.Size(), c.cues.size()) << c.what;
        for (int i = 0; i < static_cast<int>(got.Size()); ++i) {
            const FlowCue& g = got[i];
            const FlowCue& e = c.cues[static_cast<std::size_t>(i)];
            EXPECT_EQ(g, e) << c.what << " #" << i << ": start " << g.nStartTick << " anime "
                            << g.nAnime << " skip " << g.nSkip << " length " << g.nLength
                            << " hold " << g.nHold << " flag " << g.bHoldFlag;
        }
    }
}

TEST_F(FlowInstall, InsertedFlowsGetTheirCuesOthersKeepTheirs) {
    m_actor.m_Chara.vecFlow.push_back(Flow({Timed(10), Timed(1, 1)}));
    ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 1);
    const CheckedVector<FlowCue> own = m_actor.m_vecFlow[0].m_vecCue;
    ASSERT_EQ(own.Size(), 1u);
    CheckedVector<cEdFlow> added;
    added.push_back(Flow({Timed(1), Timed(1, 1)}));
    // The flow inserted at position 0 gets its own cue: 6 frames before a lead of 30 give a skip
    // of 24. The old flow moves to index 1 with its cues unchanged.
    ASSERT_EQ(InstallFlows(m_actor, added, 1, 0), 1);
    ASSERT_EQ(m_actor.m_vecFlow[0].m_vecCue.Size(), 1u);
    EXPECT_EQ(m_actor.m_vecFlow[0].m_vecCue[0].nSkip, 24);
    EXPECT_EQ(m_actor.m_vecFlow[1].m_vecCue, own);
}

TEST_F(FlowInstall, AddFlowAppendsACopyAndRelinks) {
    m_actor.m_Chara.vecFlow.push_back(Flow({Timed(10), Timed(1, 1)}, 0, 1));
    m_actor.m_Chara.vecFlow.push_back(Flow({P}, 0, 2));
    ASSERT_EQ(InstallFlows(m_actor, m_actor.m_Chara.vecFlow, 0, -1), 2);
    m_actor.m_vecFlow[0].m_nTickCount = 33;
    // The definition goes first, as the callers add it; the list may move in memory.
    m_actor.m_Chara.vecFlow.push_back(m_actor.m_Chara.vecFlow[0]);
    AddFlow(m_actor, m_actor.m_vecFlow[0]);
    ExpectLinked(m_actor);
    const FlowInstance& added = m_actor.m_vecFlow[2];
    EXPECT_EQ(added.m_nIndex, 2);
    EXPECT_EQ(added.m_nKey, m_actor.m_vecFlow[0].m_nKey);
    EXPECT_EQ(added.m_nTickCount, 33);
    EXPECT_EQ(added.m_vecCue, m_actor.m_vecFlow[0].m_vecCue);
    // The copied command instance keeps `Timed(10)`'s 600 ticks at b = 10.
    EXPECT_EQ(added.m_vecCmd[0].m_nDuration, 600);
}

// --- Reset and the base animation. ---

cEdAnimeSet AnimeSet(std::initializer_list<cEdAnime> animes) {
    cEdAnimeSet set;
    // Starts from an empty animation list, so the set holds exactly the given animations.
    set.vecAnime.Clear();
    for (const cEdAnime& a : animes) set.vecAnime.push_back(a);
    return set;
}

class ActorReset : public FlowInstall {
protected:
    void SetUp() override {
        FlowInstall::SetUp();
        EdDatabase.vecAnimeSet.Clear();
        EdDatabase.vecAnimeSet.push_back(AnimeSet({Anime({{7, 0}})}));
        EdDatabase.vecAnimeSet.push_back(AnimeSet({Anime({{1, 0}, {2, 1}}), Anime({{3, 0}})}));
        s_hero = &m_hero;
        // The lookup lambda captures nothing and reads `s_hero`, so a test can change the hero by
        // assigning that pointer.
        SetFirstHeroLookup([]() -> cActorBase* { return s_hero; });

        m_record.nMaxHp = 50;
        m_record.nMaxSp = 7;
        m_record.bScrollSync = 1;
        m_record.nSight = 3;
        m_record.nStopping = 20;
        m_record.nAnimeSet = 1;
        // The record's flow keeps a loop, to show that the reset copies the definitions without
        // unrolling them.
        m_record.vecFlow.push_back(Flow({P, Loop(2, 1), Q}));
    }
    void TearDown() override {
        // Cleared so that any later lookup finds no hero.
        s_hero = nullptr;
        FlowInstall::TearDown();
    }
    // Dirties what Reset puts back.
    static void Dirty(cActorBase& a) {
        // Sets every field the reset is expected to restore to a value other than its start.
        a.m_nNextFlowKey = 5;
        a.m_vecGroupBusy.resize(3, 1);
        a.m_vecGroupFreed.resize(30, 1);
        a.m_bGroupFreed = 1;
        a.m_bFlowDeleted = 1;
        a.m_dKnockVX = 2;
        a.m_bKnocked = 1;
        a.m_bFalling = 0;
        a.m_bJumping = 1;
        a.m_nJumpCount = 2;
        a.m_bDying = 1;
        a.m_nDeathFrames = 9;
        a.m_bRiding = 1;
        a.m_nHp = 99;
        a.m_nSp = 99;
        a.m_HpGauge.nFrames = 120;
        a.m_vecVar.resize(3, 4);
        a.m_bVanish = 1;
        a.m_nInvincibleFrames = 60;
        a.m_listHitBy.push_back(HitByEntry{});
        a.m_listAnime.push_back(AnimeEntry{});
        a.m_CharaEffect.nNumber = 3;
    }

    static cActorBase* s_hero;
    cCharaActor m_hero;
    cEdChara m_record;
};
cActorBase* ActorReset::s_hero = nullptr;

TEST_F(ActorReset, PutsEveryStateToItsStartAndCopiesTheRecord) {
    Dirty(m_actor);
    // The arguments after the record are the home x, the home y and the clone value.
    ResetActor(m_actor, &m_record, 320.5, 64, 4);
    EXPECT_EQ(m_actor.m_Chara.SaveToBytes(), m_record.SaveToBytes());
    EXPECT_EQ(m_actor.m_nCloneValue, 4);
    EXPECT_EQ(m_actor.m_dHomeX, 320.5);
    EXPECT_EQ(m_actor.m_dHomeY, 64);
    EXPECT_EQ(m_actor.m_nNextFlowKey, 0);
    for (auto* groups :
         {&m_actor.m_vecGroupBusy, &m_actor.m_vecGroupFreed, &m_actor.m_vecGroupStarted}) {
        // Each group list is rebuilt at `kFlowGroupSlots` zeros, whatever size it had before.
        EXPECT_EQ(*groups, CheckedVector<std::uint8_t>(kFlowGroupSlots, 0));
    }
    EXPECT_EQ(m_actor.m_bGroupFreed, 0);
    EXPECT_EQ(m_actor.m_bFlowDeleted, 0);
    EXPECT_EQ(m_actor.m_dKnockVX, 0);
    EXPECT_EQ(m_actor.m_bKnocked, 0);
    EXPECT_EQ(m_actor.m_bFalling, 1);
    EXPECT_EQ(m_actor.m_bJumping, 0);
    EXPECT_EQ(m_actor.m_nJumpCount, 0);
    EXPECT_EQ(m_actor.m_bDying, 0);
    EXPECT_EQ(m_actor.m_nDeathFrames, 0);
    EXPECT_EQ(m_actor.m_bRiding, 0);
    EXPECT_EQ(m_actor.m_nHp, 50);
    EXPECT_EQ(m_actor.m_nSp, 7);
    EXPECT_EQ(m_actor.m_HpGauge.nFrames, 0);
    EXPECT_EQ(m_actor.m_vecVar, CheckedVector<std::int32_t>(kCharaVarCount, 0));
    EXPECT_EQ(m_actor.m_bScrollSync, 1);
    EXPECT_EQ(m_actor.m_bVanish, 0);
    // A sight of 3 half blocks becomes 3 × 16 = 48 dots.
    EXPECT_EQ(m_actor.m_nSight, 48);
    // A stopping tendency of 20 gives a deceleration of 20 × 0.01 / 100 = 0.002.
    EXPECT_DOUBLE_EQ(m_actor.m_dStopDecel, 20 * 0.01 / 100);
    EXPECT_EQ(m_actor.m_CharaEffect.nNumber, 0);
    EXPECT_EQ(m_actor.m_nInvincibleFrames, 0);
    EXPECT_TRUE(m_actor.m_listHitBy.empty());
    EXPECT_TRUE(m_actor.m_listAnime.empty());
    EXPECT_EQ(m_actor.m_AnimPattern.m_vecSeq.Size(), 2u);  // set 1
    // The flows are installed separately: the copy still has its loop.
    EXPECT_EQ(Names(m_actor.m_Chara.vecFlow[0].vecCommand), "P*Q");
}

TEST_F(ActorReset, WithoutRecordKeepsTheCopyAndEmptyVitals) {
    ResetActor(m_actor, &m_record, 0, 0, 0);
    Dirty(m_actor);
    m_actor.m_Chara.nMaxHp = 80;
    // Without a record the actor keeps its copy (`nMaxHp` stays 80) but gets HP and SP of 0. Sight
    // and the animation set still come from the copy.
    ResetActor(m_actor, nullptr, 1, 2, 3);
    EXPECT_EQ(m_actor.m_Chara.nMaxHp, 80);
    EXPECT_EQ(m_actor.m_nHp, 0);
    EXPECT_EQ(m_actor.m_nSp, 0);
    EXPECT_EQ(m_actor.m_nSight, 48);
    EXPECT_EQ(m_actor.m_AnimPattern.m_vecSeq.Size(), 2u);
}

TEST_F(ActorReset, TargetsTheFirstHeroOnce) {
    cCharaActor other;
    ResetActor(m_actor, &m_record, 0, 0, 0);
    // A second reset toward the same hero must not add the actor to the hero's list twice.
    ResetActor(m_actor, &m_record, 0, 0, 0);
    ResetActor(other, &m_record, 0, 0, 0);
    EXPECT_EQ(m_actor.m_pTarget, &m_hero);
    EXPECT_EQ(m_hero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&m_actor, &other}));

    // A new target: the old one forgets the actor.
    cCharaActor newHero;
    s_hero = &newHero;
    ResetActor(m_actor, &m_record, 0, 0, 0);
    EXPECT_EQ(m_actor.m_pTarget, &newHero);
    EXPECT_EQ(m_hero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&other}));
    EXPECT_EQ(newHero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&m_actor}));

    // The hero resets itself: it targets itself, and those that target it still do.
    s_hero = &newHero;
    ResetActor(newHero, &m_record, 0, 0, 0);
    EXPECT_EQ(newHero.m_pTarget, &newHero);
    // Resetting the hero makes it target itself, so it joins its own list after the actor already
    // there.
    EXPECT_EQ(newHero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&m_actor, &newHero}));
    EXPECT_EQ(m_actor.m_pTarget, &newHero);

    // An entry of an actor that targets another one by now is dropped at the reset.
    newHero.m_vecTargetedBy.push_back(&other);  // other targets m_hero
    ResetActor(newHero, &m_record, 0, 0, 0);
    EXPECT_EQ(newHero.m_vecTargetedBy, (CheckedVector<cActorBase*>{&m_actor, &newHero}));
    EXPECT_EQ(other.m_pTarget, &m_hero);

    // No hero: no target.
    s_hero = nullptr;
    ResetActor(other, &m_record, 0, 0, 0);
    EXPECT_EQ(other.m_pTarget, nullptr);
    // With no hero, `other` leaves `m_hero`'s list, which is then empty.
    EXPECT_TRUE(m_hero.m_vecTargetedBy.empty());
}

TEST_F(ActorReset, AnimeSetBuildsOneSequencePerAnimation) {
    ResetActor(m_actor, &m_record, 0, 0, 0);
    const CheckedVector<ANIMSEQ>& seqs = m_actor.m_AnimPattern.m_vecSeq;
    ASSERT_EQ(seqs.Size(), 2u);
    // Each frame becomes `{pattern, time × 6, 1}`, with times 1, 2 and 3 giving 6, 12 and 18. An
    // `ANIM_RESTART` entry closes each sequence.
    EXPECT_EQ(seqs[0], (ANIMSEQ{{10, 6, 1}, {20, 12, 1}, {ANIM_RESTART, 0, 1}}));
    EXPECT_EQ(seqs[1], (ANIMSEQ{{30, 18, 1}, {ANIM_RESTART, 0, 1}}));

    // Without force the same set changes nothing; another one is built, from its start.
    m_actor.m_AnimPattern.m_nSeq = 1;
    m_actor.m_AnimPattern.m_nStep = 1;
    // Without force, asking for the current set rebuilds nothing and keeps the position.
    SetAnimeSet(m_actor, 1, 0);
    EXPECT_EQ(m_actor.m_AnimPattern.m_nSeq, 1);
    SetAnimeSet(m_actor, 1, 1);
    EXPECT_EQ(m_actor.m_AnimPattern.m_nSeq, 0);
    m_actor.m_AnimPattern.m_nSeq = 1;
    // A different set is built even without force and starts at sequence 0, step 0.
    SetAnimeSet(m_actor, 0, 0);
    EXPECT_EQ(m_actor.m_Chara.nAnimeSet, 0);
    EXPECT_EQ(m_actor.m_AnimPattern.m_nSeq, 0);
    EXPECT_EQ(m_actor.m_AnimPattern.m_nStep, 0);
    // `seqs` is a reference, so it shows the rebuilt sequences of set 0: time 7 gives 42 frames.
    EXPECT_EQ(seqs, (CheckedVector<ANIMSEQ>{ANIMSEQ{{70, 42, 1}, {ANIM_RESTART, 0, 1}}}));
}

TEST_F(ActorReset, BadAnimeSetUsesSetZero) {
    for (int index : {2, -1, 0x8000}) {
        SetAnimeSet(m_actor, 1, 1);
        SetAnimeSet(m_actor, index, 1);
        // The stored index is the value converted to 16 bits, so 0x8000 reads back as -32768. The
        // sequences are built from set 0.
        EXPECT_EQ(m_actor.m_Chara.nAnimeSet, static_cast<std::int16_t>(index));
        EXPECT_EQ(m_actor.m_AnimPattern.m_vecSeq,
                  (CheckedVector<ANIMSEQ>{ANIMSEQ{{70, 42, 1}, {ANIM_RESTART, 0, 1}}}))
            << index;
    }
}

}  // namespace
