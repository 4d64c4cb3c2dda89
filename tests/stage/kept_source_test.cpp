// An actor's kept graphic source against the look-up made afresh: a random walk over the
// inputs (kind, number, column, pattern, facing, the video-stretch choice, the size of the
// character sheets, the cell sizes of own bitmaps), each changing now and then, so that the
// kept source is used often and every change that must end it happens.
#include <gtest/gtest.h>

#include <random>

#include "data/database/database.h"
#include "data/player/system_ini.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/engine_globals.h"
#include "stage/presentation/graphic_source.h"

namespace {

class KeptSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineGlobals();
        Screen.lpDDCon = &m_dd;
        for (int k = 0; k < kCharaSheetCount; ++k) Sheet(k, 256, 480);
        EdDatabase.vecBmpCharaExc.Clear();
        EdDatabase.vecBmpCharaExc.resize(3);
    }
    void TearDown() override {
        Screen.lpDDCon = nullptr;
        SystemIni.DD_VideoStretch = 0;
        for (int i = 0; i < kStdSurfaceCount; ++i) StdSD[i].nWidth = StdSD[i].nHeight = 0;
        EdDatabase.vecBmpCharaExc.Clear();
        ResetEngineGlobals();
    }
    static void Sheet(int k, int w, int h) {
        for (int facing = 0; facing < 2; ++facing) {
            StdSD[kCharaSheetFirst + 2 * k + facing].nWidth = w;
            StdSD[kCharaSheetFirst + 2 * k + facing].nHeight = h;
        }
    }

    DDCONTEXT m_dd;
};

void ExpectSameSource(const GraphicSource& kept, const GraphicSource& fresh) {
    EXPECT_EQ(kept.lpOwn1, fresh.lpOwn1);
    EXPECT_EQ(kept.lpOwn2, fresh.lpOwn2);
    EXPECT_EQ(kept.lpOther1, fresh.lpOther1);
    EXPECT_EQ(kept.lpOther2, fresh.lpOther2);
    EXPECT_EQ(kept.lpStretchOwn, fresh.lpStretchOwn);
    EXPECT_EQ(kept.lpStretchOther, fresh.lpStretchOther);
    EXPECT_EQ(kept.bOwnSize, fresh.bOwnSize);
    EXPECT_EQ(kept.nSize, fresh.nSize);
    EXPECT_EQ(kept.nSrcX, fresh.nSrcX);
    EXPECT_EQ(kept.nSrcY, fresh.nSrcY);
}

TEST_F(KeptSourceTest, AgreesWithTheLookUpWhateverChangesBetweenFrames) {
    std::mt19937 rng(4096);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto now = [&](int in) { return pick(0, in - 1) == 0; };
    cCharaActor actor;
    GraphicSourceStamp stamp;
    int kind = 1, number = 16, column = 2, pattern = 0;
    int kept = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        SCOPED_TRACE(frame);
        if (now(40)) kind = pick(-1, 5);
        if (now(20)) number = pick(0, 3) == 0 ? pick(-20, 200) : pick(0, 44);
        if (now(20)) column = pick(-1, 12);
        if (now(4)) pattern = pick(0, 3);
        if (now(15)) actor.m_bFacingRight = actor.m_bFacingRight ? 0 : 1;
        if (now(60)) SystemIni.DD_VideoStretch = SystemIni.DD_VideoStretch ? 0 : 1;
        // A sheet made again at another size: cells that fitted may now lie outside it.
        if (now(30)) Sheet(pick(0, kCharaSheetCount - 1), 32 * pick(1, 8), 32 * pick(1, 15));
        if (now(30)) {
            EdDatabase.vecBmpCharaExc[pick(1, 2)].bCellWidth = pick(0, 1);
            EdDatabase.vecBmpCharaExc[pick(1, 2)].nCellWidth = pick(0, 3);
        }
        const GraphicSourceStamp before = stamp;
        const GraphicSource& source =
            ResolveKeptActorSource(stamp, kind, number, column, &actor, pattern);
        kept += before.bKept && before.nKind == kind && before.nNumber == number &&
                before.nColumn == column && before.nExtra == pattern;
        GraphicSource fresh;
        ResolveGraphicSource(fresh, GRAPHIC_USER_ACTOR, kind, number, column, &actor, pattern);
        ExpectSameSource(source, fresh);
        if (HasFailure()) return;
    }
    // The kept source served in most frames.
    EXPECT_GT(kept, 1000);
}

}  // namespace
