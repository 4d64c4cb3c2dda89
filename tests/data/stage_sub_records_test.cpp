// The stage's sub-records, pinned by bytes built from the documented layouts at each of
// their versions, and the game-speed constants of the hit-detection levels.
#include "data/project/stage_sub_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "support/byte_builder.h"

namespace {

// Builds a reader over the bytes and loads the record from it. An ASSERT inside a helper returns
// only from the helper, so a reader that is not Ok leaves the record as it was and stopped
// unwritten; callers preset stopped to true so that this case still fails their check.
template <class T>
void LoadFrom(T& record, const std::vector<std::uint8_t>& bytes, bool* stopped = nullptr) {
    RecordReader reader = RecordReader::FromBytes(bytes);
    ASSERT_TRUE(reader.Ok());
    record.Load(reader);
    if (stopped) *stopped = reader.StoppedEarly();
}

// The current layout holds eight values and a file before version 125 holds five; the three an old
// file lacks keep whatever the record held before the load.
TEST(AreaLimit, EightValuesFromVersion125AndFiveBefore) {
    cEdAreaLimit limit;
    // Set takes the left, right, top and bottom flags, then the four margins in the same order,
    // which is also their order in the bytes.
    limit.Set(1, 0, 1, 0, 3, 4, 5, 6);
    // As in the other records here, the last u32 counts the texts that follow, and this record has
    // none.
    const std::vector<std::uint8_t> current = ByteBuilder()
                                                  .U32(747)
                                                  .U32(8)
                                                  .I32(1)
                                                  .I32(0)
                                                  .I32(1)
                                                  .I32(0)
                                                  .I32(3)
                                                  .I32(4)
                                                  .I32(5)
                                                  .I32(6)
                                                  .U32(0)
                                                  .bytes;
    EXPECT_EQ(limit.SaveToBytes(), current);

    // At 124 the five numbers are the left flag and the four margins, so right, top and bottom
    // must still read the 7, 8 and 9 set before the load; at 125 the file's 0, 1 and 1 replace
    // them.
    struct Case {
        std::uint32_t version;
        std::vector<std::uint8_t> bytes;
        std::int32_t right, top, bottom;  // the record holds 7, 8, 9 before the load
    } cases[] = {
        {124, ByteBuilder().U32(124).U32(5).I32(1).I32(11).I32(12).I32(13).I32(14).U32(0).bytes, 7,
         8, 9},
        {125,
         ByteBuilder()
             .U32(125)
             .U32(8)
             .I32(1)
             .I32(0)
             .I32(1)
             .I32(1)
             .I32(11)
             .I32(12)
             .I32(13)
             .I32(14)
             .U32(0)
             .bytes,
         0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cEdAreaLimit loaded;
        // These are values neither layout stores, so a field the load skipped can be told from one
        // it wrote.
        loaded.Set(0, 7, 8, 9, 0, 0, 0, 0);
        bool stopped = true;
        LoadFrom(loaded, c.bytes, &stopped);
        EXPECT_FALSE(stopped);
        EXPECT_EQ(loaded.bLeftOn, 1);
        EXPECT_EQ(loaded.bRightOn, c.right);
        EXPECT_EQ(loaded.bTopOn, c.top);
        EXPECT_EQ(loaded.bBottomOn, c.bottom);
        EXPECT_EQ(loaded.nLeftMargin, 11);
        EXPECT_EQ(loaded.nRightMargin, 12);
        EXPECT_EQ(loaded.nTopMargin, 13);
        EXPECT_EQ(loaded.nBottomMargin, 14);
        // An old layout written by a test writer of that version gives the same bytes.
        EXPECT_EQ(loaded.SaveToBytes(RecordWriter::ForOldVersion(c.version)), c.bytes);
    }
}

// The expected bytes of every slot come from two rules: all four sides are on from
// AREA_PLAYER_SHOT onward, and margins of 10 belong only to AREA_COMPUTER_SHOT. The check
// therefore depends on the order of the slots in the enum.
TEST(AreaLimit, TheFiveDefaultsOfAStageAndWhichApply) {
    cEdAreaLimit limits[AREA_LIMIT_COUNT];
    // This slot is filled with ones so the defaults are seen to overwrite it rather than skip it.
    limits[AREA_ITEM].Set(1, 1, 1, 1, 1, 1, 1, 1);
    SetDefaultAreaLimits(limits);
    ByteBuilder expected;
    for (int i = 0; i < AREA_LIMIT_COUNT; ++i) {
        expected.U32(747).U32(8);
        const std::int32_t on = i >= AREA_PLAYER_SHOT ? 1 : 0;
        const std::int32_t margin = i == AREA_COMPUTER_SHOT ? 10 : 0;
        expected.I32(on).I32(on).I32(on).I32(on);
        expected.I32(margin).I32(margin).I32(margin).I32(margin).U32(0);
    }
    ByteBuilder actual;
    for (cEdAreaLimit& limit : limits) actual.Bytes(limit.SaveToBytes());
    EXPECT_EQ(actual.bytes, expected.bytes);

    // One side on is enough for a limit to apply, even with all margins 0, as the bottom-only
    // limit shows.
    EXPECT_FALSE(limits[AREA_CHARA].Applies());
    EXPECT_TRUE(limits[AREA_PLAYER_SHOT].Applies());
    cEdAreaLimit bottomOnly;
    bottomOnly.Set(0, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_TRUE(bottomOnly.Applies());

    cEdAreaLimit copy;
    copy = limits[AREA_COMPUTER_SHOT];
    EXPECT_EQ(copy.SaveToBytes(), limits[AREA_COMPUTER_SHOT].SaveToBytes());
}

// The three layouts of a background: 62 and later, 61, and 60 and earlier.
TEST(Background, TheThreeLayoutsLoadIntoADefaultBackground) {
    // Fields a layout does not store keep the defaults of a fresh background: shown 1, rates 0.1,
    // no auto-scroll and offsets 0.
    struct Case {
        std::uint32_t version;
        std::vector<std::uint8_t> bytes;
        std::int32_t shown;
        double rateX, rateY;
        std::int32_t autoX, autoY;
        // At 61 the last two numbers are stored as i32 -1, yet the offsets still load as 0. At 60
        // the 77 and 88 reach no rate, scroll or offset. Only the layouts from 62 on fill the
        // offsets.
        double offsetX, offsetY;
    } cases[] = {
        {747,
         ByteBuilder()
             .U32(747)
             .U32(10)
             .I32(0)
             .I32(1)
             .I32(33)
             .I32(2)
             .F64(0.5)
             .F64(-2.25)
             .I32(1)
             .I32(1)
             .F64(12.5)
             .F64(3.0)
             .U32(1)
             .Str("bmp\\sky.bmp")
             .bytes,
         0, 0.5, -2.25, 1, 1, 12.5, 3.0},
        {62,
         ByteBuilder()
             .U32(62)
             .U32(10)
             .I32(1)
             .I32(1)
             .I32(33)
             .I32(2)
             .F64(1.5)
             .F64(0.0)
             .I32(0)
             .I32(1)
             .F64(-1.0)
             .F64(0.0)
             .U32(1)
             .Str("bmp\\sky.bmp")
             .bytes,
         1, 1.5, 0.0, 0, 1, -1.0, 0.0},
        {61,
         ByteBuilder()
             .U32(61)
             .U32(9)
             .I32(1)
             .I32(33)
             .I32(2)
             .F64(0.5)
             .F64(-2.25)
             .I32(1)
             .I32(0)
             .I32(-1)
             .I32(-1)
             .U32(1)
             .Str("bmp\\sky.bmp")
             .bytes,
         1, 0.5, -2.25, 1, 0, 0.0, 0.0},
        {60,
         ByteBuilder()
             .U32(60)
             .U32(5)
             .I32(1)
             .I32(33)
             .I32(2)
             .I32(77)
             .I32(88)
             .U32(1)
             .Str("bmp\\sky.bmp")
             .bytes,
         1, 0.1, 0.1, 0, 0, 0.0, 0.0},
        {10,
         ByteBuilder()
             .U32(10)
             .U32(5)
             .I32(1)
             .I32(33)
             .I32(2)
             .I32(0)
             .I32(0)
             .U32(1)
             .Str("bmp\\sky.bmp")
             .bytes,
         1, 0.1, 0.1, 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        cEdBackground background;
        bool stopped = true;
        LoadFrom(background, c.bytes, &stopped);
        EXPECT_FALSE(stopped);
        EXPECT_EQ(background.bShown, c.shown);
        EXPECT_EQ(background.bPlainColour, 1);
        EXPECT_EQ(background.nColour, 33);
        EXPECT_EQ(background.nLayer, 2);
        EXPECT_EQ(background.dRateX, c.rateX);
        EXPECT_EQ(background.dRateY, c.rateY);
        EXPECT_EQ(background.bAutoScrollX, c.autoX);
        EXPECT_EQ(background.bAutoScrollY, c.autoY);
        EXPECT_EQ(background.dOffsetX, c.offsetX);
        EXPECT_EQ(background.dOffsetY, c.offsetY);
        EXPECT_EQ(background.strImage, "bmp\\sky.bmp");
        // Written again in the current layout: ten fields, 56 bytes of them.
        const std::vector<std::uint8_t> saved = background.SaveToBytes();
        ByteBuilder expected;
        expected.U32(747).U32(10).I32(c.shown).I32(1).I32(33).I32(2).F64(c.rateX).F64(c.rateY);
        expected.I32(c.autoX).I32(c.autoY).F64(c.offsetX).F64(c.offsetY);
        expected.U32(1).Str("bmp\\sky.bmp");
        EXPECT_EQ(saved, expected.bytes);
        // The size adds up as 4 for the version, 4 for the count and 56 for six i32 and four
        // doubles. Then come 4 for the text count, 4 for the text's length and 12 for the eleven
        // characters of the path with their zero byte.
        EXPECT_EQ(saved.size(), 4u + 4 + 56 + 4 + 4 + 12);
    }
}

// A fresh background is shown, has no plain colour, colour 16, layer 0, rates of 0.1, no
// auto-scroll, offsets of 0 and an empty image.
TEST(Background, DefaultsAsAListElementAndOldLayoutsWrittenBack) {
    cEdBackground background;
    EXPECT_EQ(background.SaveToBytes(), ByteBuilder()
                                            .U32(747)
                                            .U32(10)
                                            .I32(1)
                                            .I32(0)
                                            .I32(16)
                                            .I32(0)
                                            .F64(0.1)
                                            .F64(0.1)
                                            .I32(0)
                                            .I32(0)
                                            .F64(0)
                                            .F64(0)
                                            .U32(1)
                                            .Str("")
                                            .bytes);

    // The list reader builds its elements as the class defaults.
    ByteBuilder list;
    // List elements carry no version of their own, so the reader below is given the version. Each
    // element starts at its field count.
    list.U32(2);
    // In layout 60 an element holds plain colour, colour, layer and two more numbers, then the
    // image.
    list.U32(5).I32(0).I32(9).I32(1).I32(0).I32(0).U32(1).Str("a.bmp");
    list.U32(5).I32(1).I32(4).I32(0).I32(0).I32(0).U32(1).Str("b.bmp");
    RecordReader reader(list.bytes, 60);
    // The vector starts with five elements, one of them with a rate of 9.0. The read shrinks it to
    // the stored two and builds each element fresh, so the 9.0 becomes the default 0.1.
    CheckedVector<cEdBackground> backgrounds(5);
    backgrounds[1].dRateX = 9.0;
    LoadRecordList(reader, backgrounds);
    EXPECT_FALSE(reader.StoppedEarly());
    ASSERT_EQ(backgrounds.Size(), 2u);
    EXPECT_EQ(backgrounds[1].dRateX, 0.1);
    EXPECT_EQ(backgrounds[1].bShown, 1);
    EXPECT_EQ(backgrounds[1].bPlainColour, 1);
    EXPECT_EQ(backgrounds[0].nColour, 9);
    EXPECT_EQ(backgrounds[0].strImage, "a.bmp");

    // Test writers of the old layouts: the dropped values are written as the last one read.
    EXPECT_EQ(
        backgrounds[1].SaveToBytes(RecordWriter::ForOldVersion(60)),
        ByteBuilder().U32(60).U32(5).I32(1).I32(4).I32(0).I32(0).I32(0).U32(1).Str("b.bmp").bytes);
    cEdBackground copy;
    copy = backgrounds[0];
    EXPECT_EQ(copy.SaveToBytes(), backgrounds[0].SaveToBytes());
}

// A record of one text and no numbers; on load a CR LF pair becomes a single LF.
TEST(StageString, OneTextWithoutCarriageReturns) {
    cEdStageString text;
    text.strText = "hello";
    EXPECT_EQ(text.SaveToBytes(), ByteBuilder().U32(747).U32(0).U32(1).Str("hello").bytes);
    cEdStageString loaded;
    LoadFrom(loaded, ByteBuilder().U32(747).U32(0).U32(1).Str("a\r\nb").bytes);
    EXPECT_EQ(loaded.strText, "a\nb");
    cEdStageString copy;
    copy = loaded;
    EXPECT_EQ(copy.SaveToBytes(), loaded.SaveToBytes());
}

// With gravity 0.4 the rows show three bands. Up to level 10 and from level 20, the sub-step count
// b is the level and the limit is 6b. For levels 11 to 19, as rows 11, 15 and 19 show, b is the
// level less 10 and the limit stays 60. For b above 0, the step limit is the limit over b and the
// step gravity is 0.4 over b squared.
TEST(GameSpeed, TheConstantsOfEachLevel) {
    const double g = 0.4;
    // Level 15 gives b = 5, 6b = 30, b squared = 25, limit 60, step limit 60 / 5 = 12, step
    // gravity 0.4 / 25 = 0.016 and 8b = 40.
    struct Case {
        std::int32_t level;
        std::int32_t b, b6;
        double bSq, limit, stepLimit, stepGravity;
        std::int32_t b8;
    } cases[] = {
        {1, 1, 6, 1, 6, 6, 0.4, 8},
        {10, 10, 60, 100, 60, 6, 0.4 / 100.0, 80},
        {11, 1, 6, 1, 60, 60, 0.4, 8},
        {15, 5, 30, 25, 60, 12, 0.4 / 25.0, 40},
        {19, 9, 54, 81, 60, 60.0 / 9.0, 0.4 / 81.0, 72},
        {20, 20, 120, 400, 120, 6, 0.4 / 400.0, 160},
        {25, 25, 150, 625, 150, 6, 0.4 / 625.0, 200},
        // Below level 1 nothing is divided by b: what would be is 0.
        {0, 0, 0, 0, 0, 0, 0, 0},
        {-3, -3, -18, 9, -18, 0, 0, -24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // This is a level no row uses, so the check sees SetGameSpeed write the level back.
        std::int32_t level = 99;
        GameSpeedConstants speed;
        SetGameSpeed(c.level, g, level, speed);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(speed.nSubSteps, c.b);
        EXPECT_EQ(speed.nSubSteps6, c.b6);
        EXPECT_EQ(speed.dSubSteps, c.b);
        EXPECT_DOUBLE_EQ(speed.dSubStepsSq, c.bSq);
        EXPECT_DOUBLE_EQ(speed.dSpeedLimit, c.limit);
        EXPECT_DOUBLE_EQ(speed.dStepSpeedLimit, c.stepLimit);
        EXPECT_DOUBLE_EQ(speed.dStepGravity, c.stepGravity);
        EXPECT_EQ(speed.nSubSteps8, c.b8);
        // Only a positive count runs sub-steps. The per-sub-step helpers divide by b and by b
        // squared, and give 0 when b is 0 or below.
        EXPECT_EQ(speed.RunsSubSteps(), c.b > 0);
        EXPECT_DOUBLE_EQ(speed.PerSubStep(30.0), c.b > 0 ? 30.0 / c.b : 0.0);
        EXPECT_DOUBLE_EQ(speed.PerSubStepSq(2.0), c.b > 0 ? 2.0 / (c.b * c.b) : 0.0);
    }
    // Against the literal rather than a quotient computed like the table's: level 10 runs 10
    // sub-steps and gravity is divided by their square, so 0.4 gives 0.004 per sub-step.
    std::int32_t level = 0;
    GameSpeedConstants speed;
    SetGameSpeed(10, 0.4, level, speed);
    EXPECT_DOUBLE_EQ(speed.dStepGravity, 0.004);
    // Levels no editor writes stay defined: the stored products wrap.
    SetGameSpeed(INT32_MAX, 0.4, level, speed);
    EXPECT_EQ(speed.nSubSteps, INT32_MAX);
    // 8 × 2147483647 = 2^34 − 8, which wraps to −8 in 32 bits.
    EXPECT_EQ(speed.nSubSteps8, -8);
    // The limit is a double, so 6 × INT32_MAX is held exactly instead of wrapping.
    EXPECT_DOUBLE_EQ(speed.dSpeedLimit, 6.0 * INT32_MAX);
    SetGameSpeed(INT32_MIN, 0.4, level, speed);
    EXPECT_FALSE(speed.RunsSubSteps());
    EXPECT_EQ(speed.dStepGravity, 0.0);
}

}  // namespace
