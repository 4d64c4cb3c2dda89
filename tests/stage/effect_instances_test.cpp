// Preparing character-effect and screen-effect states from their records: the run-time
// values by kind, plain and reversed, and the run time below 1 that counts as 1.
#include "stage/presentation/effect_instances.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include "base/globals.h"
#include "data/database/database.h"
#include "platform/os/messages.h"
#include "stage/play/engine_globals.h"

namespace {

std::atomic<int> closeRequests{0};

// Window procedure for the test's main window: it counts each WM_CLOSE it receives and handles
// every message by returning 0, so nothing else happens to the window.
plat::LRESULT CountCloses(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_CLOSE) ++closeRequests;
    return 0;
}

// The step the cases expect when the level counts time or both ends are equal: a sixth per frame,
// so a time of 10 is passed after 60 frames.
constexpr double kSixth = 0.16666666666666666;

// Each test gets a fresh window as hWndMain, so a bad effect number passed to Init shows up as
// close requests counted by CountCloses.
class EffectInstances : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals are reset before the window is made, so hWndMain set on the next line survives
        // into the test.
        ResetEngineGlobals();
        closeRequests = 0;
        hWndMain = plat::CreateWindow(CountCloses);
    }
    void TearDown() override {
        plat::DestroyWindow(hWndMain);
        ResetEngineGlobals();
    }
    // Dispatches every queued message so posted closes reach CountCloses, then returns the total
    // seen since SetUp.
    int PumpCloses() {
        plat::MSG m;
        while (plat::PeekMessage(&m, nullptr, true)) plat::DispatchMessage(&m);
        return closeRequests;
    }
    // Record 1 of a table and of its reversed copy, with the kind and parameters.
    template <class T>
    static void Put(CheckedVector<T>& table, CheckedVector<T>& copy, int kind,
                    const std::int32_t (&params)[5]) {
        // Index 0 stays a default record; every case uses record 1, overwritten each time.
        table.resize(2);
        table[1].nKind = kind;
        for (int i = 0; i < 5; ++i) table[1].anParam[i] = params[i];
        // The reversed table gets the same records, so Init can point into either one and the test
        // can tell which by address alone.
        copy.Assign(table);
    }
};

// Init writes only what the kind uses; the rest of the state keeps what it held. Each
// case starts from a state with these marks in every value.
constexpr std::int32_t kMark = 77;
// Not a whole number, so a double that Init left alone cannot be mistaken for kMark converted to
// double.
constexpr double kMarkD = 77.5;

// nMode, bRepeat and bReversed get values Init must keep, which the loops check after each Init.
CharaEffectInstance MarkedCharaState() {
    CharaEffectInstance state;
    state.nNumber = kMark;
    state.nMode = 2;
    state.bRepeat = 1;
    state.bReversed = 1;
    state.nCounter = kMark;
    state.nFrom = kMark;
    state.nTo = kMark;
    state.dLevel = kMarkD;
    state.dStep = kMarkD;
    state.dElapsed = kMarkD;
    state.nDuration = kMark;
    state.nWorkA = kMark;
    state.nWorkB = kMark;
    return state;
}

ScreenEffectInstance MarkedScreenState() {
    ScreenEffectInstance state;
    state.nNumber = kMark;
    state.nMode = 2;
    state.bRepeat = 1;
    state.bReversed = 1;
    state.nCounter = kMark;
    state.dLevel = kMarkD;
    state.dShake = kMarkD;
    state.dStep = kMarkD;
    state.nWorkA = kMark;
    state.nWorkB = kMark;
    state.bFixed = 1;
    state.dElapsed = kMarkD;
    state.nDuration = kMark;
    return state;
}

// The step is the span between the ends over time times 6. Zoom: 32 to 64 over 10 gives 32/60;
// reversed, the ends swap and the level starts at 64. Lens 100 down to 5 gives 95/60, still
// positive. Time 0 or -3 counts as 1: 32/6 and 7/6.
TEST_F(EffectInstances, CharacterEffectValuesByKind) {
    constexpr std::int32_t M = kMark;
    constexpr double D = kMarkD;
    struct Case {
        const char* what;
        int kind;
        std::int32_t params[5];
        int reversed;
        std::int32_t from, to, duration;
        double level, step, elapsed;
        std::int32_t workA, workB;
    } cases[] = {
        {"zoom", 11, {10, 32, 64, 0, 0}, 0, 32, 64, 10, 32, 32.0 / 60, D, M, M},
        {"zoom reversed", 11, {10, 32, 64, 0, 0}, 1, 64, 32, 10, 64, 32.0 / 60, D, M, M},
        {"lens going down", 12, {10, 100, 5, 3, 4}, 0, 100, 5, 10, 100, 95.0 / 60, D, M, M},
        {"blink: the level is the time", 6, {10, 2, 0, 0, 0}, 1, 0, 10, 10, 0, kSixth, D, 0, 0},
        {"blink of time 0: fixed mode", 6, {0, 2, 0, 0, 0}, 0, 0, 0, 0, 0, kSixth, 0, 0, 0},
        {"translucent", 14, {7, 9999, 0, 0, 0}, 0, 0, 7, 7, 0, kSixth, D, 0, 0},
        {"equal ends: fixed mode", 7, {10, 90, 90, 0, 0}, 0, 90, 90, 10, 90, kSixth, 0, M, M},
        {"time 0 counts as 1", 4, {0, 0, 32, 2, 2}, 0, 0, 32, 0, 0, 32.0 / 6, D, 0, M},
        {"negative time counts as 1", 15, {-3, 1, 8, 0, 0}, 0, 1, 8, -3, 1, 7.0 / 6, D, M, M},
        {"extreme values",
         9,
         {INT_MIN, INT_MIN, INT_MAX, 0, 0},
         0,
         INT_MIN,
         INT_MAX,
         INT_MIN,
         INT_MIN,
         4294967295.0 / 6,
         D,
         M,
         M},
        {"none: nothing", 0, {10, 1, 2, 3, 4}, 1, M, M, M, D, D, D, M, M},
        // Its held start and end are equal, which is fixed mode for any kind but 0.
        {"unknown kind", 17, {10, 1, 2, 3, 4}, 1, M, M, M, D, kSixth, 0, M, M},
    };
    // Each case starts from a newly marked state, so a value that keeps 77 or 77.5 shows what that
    // kind leaves untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(EdDatabase.vecCharaEffect, EdDatabase.vecCharaEffectRev, c.kind, c.params);
        CharaEffectInstance state = MarkedCharaState();
        state.Init(1, c.reversed);
        EXPECT_EQ(state.nNumber, 1);
        EXPECT_EQ(state.lpRecord,
                  c.reversed ? &EdDatabase.vecCharaEffectRev[1] : &EdDatabase.vecCharaEffect[1]);
        EXPECT_EQ(state.nFrom, c.from);
        EXPECT_EQ(state.nTo, c.to);
        EXPECT_EQ(state.nDuration, c.duration);
        // Level and elapsed are copied or set directly and compared exactly; the step comes from a
        // division, so it is compared within rounding.
        EXPECT_EQ(state.dLevel, c.level);
        EXPECT_DOUBLE_EQ(state.dStep, c.step);
        EXPECT_EQ(state.dElapsed, c.elapsed);
        EXPECT_EQ(state.nWorkA, c.workA);
        EXPECT_EQ(state.nWorkB, c.workB);
        // Set when an effect is started, not here.
        EXPECT_EQ(state.nMode, 2);
        EXPECT_EQ(state.bRepeat, 1);
        EXPECT_EQ(state.bReversed, 1);
        EXPECT_EQ(state.nCounter, M);
    }
    // Number 1 is valid in every case, including kinds 0, 17 and the extreme values, so none of
    // them posts a close.
    EXPECT_EQ(PumpCloses(), 0);
}

// Move reversed starts nWorkA at its fourth parameter, 640. Wave spans 0 to 640 over 10, so its
// step is 640/60. Rotation 90 to 90 sets bFixed, zeroes dElapsed and copies the time 10 into
// nDuration. Kind 13 with time 0 spans 1 to 61, giving 60/6.
TEST_F(EffectInstances, ScreenEffectValuesByKind) {
    constexpr std::int32_t M = kMark;
    constexpr double D = kMarkD;
    struct Case {
        const char* what;
        int kind;
        std::int32_t params[5];
        int reversed;
        double level, shake, step;
        std::int32_t workA, workB, fixed;
        double elapsed;
        std::int32_t duration;
    } cases[] = {
        {"move", 1, {10, 0, 0, 640, 0}, 0, 0, D, kSixth, 0, 0, 0, D, M},
        {"move reversed", 1, {10, 0, 0, 640, 0}, 1, 0, D, kSixth, 640, 0, 0, D, M},
        {"shake", 2, {10, 4, 4, 0, 0}, 1, 0, 0, kSixth, 0, M, 0, D, M},
        {"vertical shake", 3, {10, 4, 4, 0, 0}, 0, 0, 0, kSixth, 0, M, 0, D, M},
        {"blink", 8, {10, 10, 0, 0, 0}, 0, 0, D, kSixth, 0, 0, 0, D, M},
        {"wave", 6, {10, 0, 640, 4, 8}, 0, 0, D, 640.0 / 60, 0, M, 0, D, M},
        {"wave reversed", 6, {10, 0, 640, 4, 8}, 1, 640, D, 640.0 / 60, 0, M, 0, D, M},
        {"rotation from 90 to 90", 9, {10, 90, 90, 0, 0}, 0, 90, D, kSixth, M, M, 1, 0, 10},
        {"time 0 counts as 1", 13, {0, 1, 61, 0, 0}, 0, 1, D, 60.0 / 6, M, M, 0, D, M},
        {"none: only the fixed flag", 0, {10, 1, 2, 3, 4}, 1, D, D, D, M, M, 0, D, M},
        {"unknown kind", 14, {10, 1, 2, 3, 4}, 1, D, D, D, M, M, 0, D, M},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(EdDatabase.vecScrEffect, EdDatabase.vecScrEffectRev, c.kind, c.params);
        ScreenEffectInstance state = MarkedScreenState();
        state.Init(1, c.reversed);
        EXPECT_EQ(state.nNumber, 1);
        EXPECT_EQ(state.lpRecord,
                  c.reversed ? &EdDatabase.vecScrEffectRev[1] : &EdDatabase.vecScrEffect[1]);
        EXPECT_EQ(state.dLevel, c.level);
        EXPECT_EQ(state.dShake, c.shake);
        EXPECT_DOUBLE_EQ(state.dStep, c.step);
        EXPECT_EQ(state.nWorkA, c.workA);
        EXPECT_EQ(state.nWorkB, c.workB);
        EXPECT_EQ(state.bFixed, c.fixed);
        EXPECT_EQ(state.dElapsed, c.elapsed);
        EXPECT_EQ(state.nDuration, c.duration);
        EXPECT_EQ(state.nMode, 2);
        EXPECT_EQ(state.bRepeat, 1);
        EXPECT_EQ(state.bReversed, 1);
        EXPECT_EQ(state.nCounter, M);
    }
    EXPECT_EQ(PumpCloses(), 0);
}

// An out-of-range number is kept in nNumber, but the state reads record 0 of the chosen table, and
// each of the two calls posts one close.
TEST_F(EffectInstances, BadNumberIsReportedAndTakesRecord0) {
    // Makes the reversed table hold the same record 0, so the reversed lookup has a record to
    // point at.
    EdDatabase.vecCharaEffectRev.Assign(EdDatabase.vecCharaEffect);
    CharaEffectInstance chara;
    chara.Init(5, 1);
    EXPECT_EQ(chara.nNumber, 5);
    EXPECT_EQ(chara.lpRecord, &EdDatabase.vecCharaEffectRev[0]);
    ScreenEffectInstance screen;
    screen.Init(-1, 0);
    EXPECT_EQ(screen.lpRecord, &EdDatabase.vecScrEffect[0]);
    EXPECT_EQ(PumpCloses(), 2);
}

}  // namespace
