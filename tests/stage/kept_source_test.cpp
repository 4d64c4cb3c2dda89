// An actor's kept graphic source against the look-up made afresh: a random walk over the
// inputs (kind, number, column, pattern, facing, the video-stretch choice, the size of the
// character sheets, the cell sizes of own bitmaps), each changing now and then, so that the
// kept source is used often and every change that must end it happens. The same for the
// source an actor keeps for its draw, whose column and blend come from its record, the
// animation sets, the back end and the animated colours of the frame.
#include "stage/presentation/kept_source.h"

#include <gtest/gtest.h>

#include <random>

#include "data/database/anime_records.h"
#include "data/database/database.h"
#include "data/player/system_ini.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/surface_tables.h"
#include "scene/scene_manager.h"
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
        Screen.lpDTCon = nullptr;
        SystemIni.DD_VideoStretch = 0;
        EdSystem = cEdSystem{};
        EdDatabase.vecAnimeSet.Clear();
        for (ANIMCOLOR& colour : AnimatedColorTable) colour = ANIMCOLOR{};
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

void ExpectSameBlend(const GraphicSource& kept, const GraphicSource& fresh) {
    EXPECT_EQ(kept.bBlend, fresh.bBlend);
    EXPECT_EQ(kept.Blend.dwDiffuse, fresh.Blend.dwDiffuse);
    EXPECT_EQ(kept.Blend.dwColorOp, fresh.Blend.dwColorOp);
}

TEST_F(KeptSourceTest, AgreesWithTheLookUpWhateverChangesBetweenFrames) {
    std::mt19937 rng(4096);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto now = [&](int in) { return pick(0, in - 1) == 0; };
    cCharaActor actor;
    GraphicSourceStamp stamp;
    int kind = 1, number = 16, column = 2, pattern = 0;
    int kept = 0, moved = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        SCOPED_TRACE(frame);
        // Mostly character cells, the kind whose cells move with the pattern.
        if (now(40)) kind = pick(0, 2) == 0 ? pick(-1, 5) : static_cast<int>(GRAPHIC_CHARA);
        if (now(20)) number = pick(0, 3) == 0 ? pick(-20, 200) : pick(0, 44);
        if (now(20)) column = pick(-1, 12);
        if (now(4)) pattern = pick(0, 3);
        if (now(15)) actor.m_bFacingRight = actor.m_bFacingRight ? 0 : 1;
        if (now(60)) SystemIni.DD_VideoStretch = SystemIni.DD_VideoStretch ? 0 : 1;
        // A sheet made again at another size: cells that fitted may now lie outside it (or,
        // made again whole, inside it again).
        if (now(30))
            Sheet(pick(0, kCharaSheetCount - 1), pick(0, 1) ? 256 : 32 * pick(1, 8),
                  pick(0, 1) ? 480 : 32 * pick(1, 15));
        if (now(30)) {
            EdDatabase.vecBmpCharaExc[pick(1, 2)].bCellWidth = pick(0, 1);
            EdDatabase.vecBmpCharaExc[pick(1, 2)].nCellWidth = pick(0, 3);
        }
        const GraphicSourceStamp before = stamp;
        const GraphicSource& source =
            ResolveKeptActorSource(stamp, kind, number, column, &actor, pattern);
        const bool same = before.bKept && before.nKind == kind && before.nNumber == number &&
                          before.nColumn == column;
        kept += same && before.nExtra == pattern;
        // Another pattern of a kept cell on its sheet: the cell may move on or off the sheet.
        moved += same && before.nExtra != pattern && before.bOnSheet;
        GraphicSource fresh;
        ResolveGraphicSource(fresh, GRAPHIC_USER_ACTOR, kind, number, column, &actor, pattern);
        ExpectSameSource(source, fresh);
        if (HasFailure()) return;
    }
    // The kept source served in most frames.
    EXPECT_GT(kept, 2000);
    EXPECT_GT(moved, 100) << moved;
}

TEST_F(KeptSourceTest, AnActorsDrawSourceIsItsLookUpWithTheBlendOfTheFrame) {
    std::mt19937 rng(5150);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto now = [&](int in) { return pick(0, in - 1) == 0; };
    DTCONTEXT direct3d;
    EdDatabase.vecAnimeSet.resize(3);
    cCharaActor actor;
    cEdChara& record = actor.m_Chara;
    record.nGraphicSource = GRAPHIC_CHARA;
    actor.m_nGraphicNo = 16;
    int pattern = 0, kept = 0, blended = 0, plain = 0;
    for (int frame = 0; frame < 4000; ++frame) {
        SCOPED_TRACE(frame);
        if (now(50)) record.nGraphicSource = static_cast<std::int8_t>(pick(-1, 5));
        if (now(25)) actor.m_nGraphicNo = pick(0, 3) == 0 ? pick(-20, 200) : pick(0, 44);
        if (now(25)) record.nPatternBase = static_cast<std::int16_t>(pick(-1, 6));
        if (now(30)) record.nAnimeSet = static_cast<std::int16_t>(pick(-1, 3));
        if (now(30)) {
            cEdAnimeSet& set = EdDatabase.vecAnimeSet[pick(0, 2)];
            (pick(0, 2) == 0 ? set.nOfsFly
             : pick(0, 1)    ? set.nOfs32
                             : set.nOfsInvincible) = pick(0, 4);
        }
        if (now(20)) record.nBlockCollision = static_cast<std::int8_t>(pick(0, 3));
        if (now(20)) record.b32Mode = static_cast<std::int8_t>(pick(0, 1));
        if (now(10)) record.nShotCollision = static_cast<std::int8_t>(pick(0, 2));
        if (now(15)) record.nInvincibleColour = static_cast<std::int8_t>(pick(-1, 11));
        if (now(20)) Screen.lpDTCon = Screen.lpDTCon ? nullptr : &direct3d;
        if (now(20)) EdSystem.bCompat287 = EdSystem.bCompat287 ? 0 : 1;
        // The colours are animated every frame, the source's cell is not.
        AnimatedColorTable[pick(1, kAnimatedColorCount - 1)] =
            ANIMCOLOR{static_cast<std::uint32_t>(rng()), pick(0, 7)};
        if (now(15)) actor.m_bFacingRight = actor.m_bFacingRight ? 0 : 1;
        if (now(60)) SystemIni.DD_VideoStretch = SystemIni.DD_VideoStretch ? 0 : 1;
        if (now(40)) Sheet(pick(0, kCharaSheetCount - 1), 32 * pick(1, 8), 32 * pick(1, 15));
        if (now(4)) pattern = pick(0, 3);
        const GraphicSourceStamp before = actor.m_SourceStamp;
        const GraphicSource& source = actor.KeptActorSource(pattern);
        kept += before.bKept && before.nKind == record.nGraphicSource &&
                before.nNumber == actor.m_nGraphicNo && before.nColumn == actor.PatternBase() &&
                before.nExtra == pattern;
        GraphicSource fresh;
        // A blend left over from the last look-up must not show through.
        fresh.bBlend = 1;
        fresh.Blend = DDBLEND{1, 2};
        actor.ResolveActorSource(fresh, pattern);
        ExpectSameSource(source, fresh);
        ExpectSameBlend(source, fresh);
        // The column the draw takes is the one GetPatternBase answers, with its blend.
        GraphicSource based;
        EXPECT_EQ(actor.GetPatternBase(based), actor.PatternBase());
        ExpectSameBlend(based, fresh);
        (fresh.bBlend ? blended : plain) += 1;
        if (HasFailure()) return;
    }
    EXPECT_GT(kept, 1500);
    EXPECT_GT(blended, 200);
    EXPECT_GT(plain, 1500);
}

}  // namespace
