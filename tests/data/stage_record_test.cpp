// The stage record and its file: the settings pinned field by field from the layout table
// at every version that changed it, the body around them, the upgrades of older
// files, the normalise step, the replay body, the hero search and hostile files.
#include "data/project/stage_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/database/database.h"
#include "data/palette/common_palette.h"
#include "data/palette/palette_inheritance.h"
#include "data/project/data_globals.h"
#include "data/serial/record_dump.h"
#include "support/byte_builder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The settings table: size of field i and the first version that stores it.
int FieldSize(int i) {
    // Widths as the stage file stores them: index 20 and indices 87 to 91 are 8-byte doubles, and
    // every other setting is a 4-byte integer, so six settings take 8 bytes each.
    return i == 20 || (i >= 87 && i <= 91) ? 8 : 4;
}

// First data version whose files store setting i, where 0 means every version does. A file of
// version v holds exactly the settings with FieldFrom(i) <= v, in index order. For example, field
// 24 is absent from a version-165 file and present from 166. All 27 indices named here carry 155
// or later, so a version-150 file lacks every one of them.
std::uint32_t FieldFrom(int i) {
    switch (i) {
        case 24:
            return 166;
        case 25:
            return 199;
        case 29:
            return 183;
        case 30:
            return 184;
        case 32:
            return 225;
        case 35:
        case 36:
        case 37:
        case 38:
            return 200;
        case 41:
        case 42:
            return 155;
        case 47:
        case 48:
            return 200;
        case 49:
        case 50:
            return 155;
        case 51:
        case 55:
            return 200;
        case 59:
        case 60:
        case 61:
        case 62:
            return 200;
        case 65:
        case 66:
            return 155;
        case 69:
        case 70:
            return 200;
        case 71:
        case 72:
            return 155;
        default:
            return 0;
    }
}

// The values the fixture files store: distinct per field, consistent where the normalise
// step would change them (scroll limits inside the stage, the music index inside the
// default table of two, the derived values those of level 15 with gravity 0.5).
double FieldValue(int i) {
    // Index 0 is the width, 3 the height, 20 the gravity, 21 the level and 23 the music index.
    // Scroll limits 8 to 11 (10, 20, 5, 30) sit inside a 100 by 50 stage. Indices 86 to 92 match
    // what the normalise test recomputes for level 15 and gravity 0.5: 5 sub-steps, 0.5 / 25 =
    // 0.02 per step, 60 / 5 = 12 and 8 * 5 = 40. Any other index stores 1000 + i, so a value
    // landing in the wrong member shows at once.
    switch (i) {
        case 0:
            return 100;  // width
        case 3:
            return 50;  // height
        case 8:
            return 10;
        case 9:
            return 20;
        case 10:
            return 5;
        case 11:
            return 30;
        case 20:
            return 0.5;
        case 21:
            return 15;
        case 23:
            return 1;
        case 86:
            return 5;
        case 87:
            return 5.0;
        case 88:
            return 25.0;
        case 89:
            return 60.0;
        case 90:
            return 0.5 / 25.0;
        case 91:
            return 60.0 / 5.0;
        case 92:
            return 40;
        default:
            return 1000 + i;
    }
}

// Every 4-byte setting but the hit boxes and the derived values, by its index.
const std::vector<std::pair<int, std::int32_t cEdStage::*>>& IntMembers() {
    // Built once on first use. Index 20 (a double), 51 to 58 (the hit-box array) and 86 to 92 (the
    // derived speed values) are left out, so walking this table checks only integer members
    // reachable by a plain member pointer.
    static const std::vector<std::pair<int, std::int32_t cEdStage::*>> table = {
        {0, &cEdStage::nWidth},
        {1, &cEdStage::nUnused1},
        {2, &cEdStage::nUnused2},
        {3, &cEdStage::nHeight},
        {4, &cEdStage::bScrollLimitLeft},
        {5, &cEdStage::bScrollLimitRight},
        {6, &cEdStage::bScrollLimitTop},
        {7, &cEdStage::bScrollLimitBottom},
        {8, &cEdStage::nScrollLimitLeft},
        {9, &cEdStage::nScrollLimitRight},
        {10, &cEdStage::nScrollLimitTop},
        {11, &cEdStage::nScrollLimitBottom},
        {12, &cEdStage::nFps},
        {13, &cEdStage::bTimeLimit},
        {14, &cEdStage::nTimeLimit},
        {15, &cEdStage::nTimeWarning},
        {16, &cEdStage::nScrollKindX},
        {17, &cEdStage::nScrollKindY},
        {18, &cEdStage::nAutoScrollX},
        {19, &cEdStage::nAutoScrollY},
        {21, &cEdStage::nLevel},
        {22, &cEdStage::nHitFrequency},
        {23, &cEdStage::nBgm},
        {24, &cEdStage::nBgmParam},
        {25, &cEdStage::bBgmKeep},
        {26, &cEdStage::bLayered},
        {27, &cEdStage::bRestoreStatus},
        {28, &cEdStage::bStoreStatus},
        {29, &cEdStage::bStatusShown},
        {30, &cEdStage::bResultAutoClose},
        {31, &cEdStage::bStartCaption},
        {32, &cEdStage::bStartCaption2},
        {33, &cEdStage::bClearCaption},
        {34, &cEdStage::bWaitCaption},
        {35, &cEdStage::nHeroBodyW},
        {36, &cEdStage::nHeroBodyH},
        {37, &cEdStage::nHeroBodyFlyW},
        {38, &cEdStage::nHeroBodyFlyH},
        {39, &cEdStage::nHeroHitW},
        {40, &cEdStage::nHeroHitH},
        {41, &cEdStage::nHeroHitFlyW},
        {42, &cEdStage::nHeroHitFlyH},
        {43, &cEdStage::nHeroShotHitW},
        {44, &cEdStage::nHeroShotHitH},
        {45, &cEdStage::nHeroItemBoxW},
        {46, &cEdStage::nHeroItemBoxH},
        {47, &cEdStage::nHeroBodyAlign},
        {48, &cEdStage::nHeroBodyFlyAlign},
        {49, &cEdStage::nHeroHitAlign},
        {50, &cEdStage::nHeroHitFlyAlign},
        {59, &cEdStage::nCharaBodyW},
        {60, &cEdStage::nCharaBodyH},
        {61, &cEdStage::nCharaBodyFlyW},
        {62, &cEdStage::nCharaBodyFlyH},
        {63, &cEdStage::nCharaHitW},
        {64, &cEdStage::nCharaHitH},
        {65, &cEdStage::nCharaHitFlyW},
        {66, &cEdStage::nCharaHitFlyH},
        {67, &cEdStage::nCharaShotHitW},
        {68, &cEdStage::nCharaShotHitH},
        {69, &cEdStage::nCharaBodyAlign},
        {70, &cEdStage::nCharaBodyFlyAlign},
        {71, &cEdStage::nCharaHitAlign},
        {72, &cEdStage::nCharaHitFlyAlign},
        {73, &cEdStage::nItemBodyW},
        {74, &cEdStage::nItemBodyH},
        {75, &cEdStage::nHeroShotRangeW},
        {76, &cEdStage::nHeroShotRangeH},
        {77, &cEdStage::nUnused77},
        {78, &cEdStage::nUnused78},
        {79, &cEdStage::nCharaShotRangeW},
        {80, &cEdStage::nCharaShotRangeH},
        {81, &cEdStage::nUnused81},
        {82, &cEdStage::nUnused82},
        {83, &cEdStage::nUnused83},
        {84, &cEdStage::nExtentX},
        {85, &cEdStage::nExtentY},
        {93, &cEdStage::bActorMeet},
        {94, &cEdStage::nHeroHitInterval},
        {95, &cEdStage::nHeroInvincible},
        {96, &cEdStage::nCharaHitInterval},
        {97, &cEdStage::nCharaInvincible},
    };
    return table;
}

std::int32_t& IntSetting(cEdStage& s, int index) {
    // Indices 51 to 58 are the eight elements of one array rather than separate members, so they
    // are mapped by offset: index 55, for example, is nHeroHitBox[4].
    if (index >= 51 && index <= 58) return s.nHeroHitBox[index - 51];
    for (const auto& [i, member] : IntMembers()) {
        if (i == index) return s.*member;
    }
    // An index with no member fails the test but still hands back a writable int, so callers that
    // assign through the result do not crash.
    ADD_FAILURE() << "no int setting " << index;
    static std::int32_t none;
    return none;
}

// The writer is taken by value and moved in, so a caller may pass RecordWriter::ForOldVersion(...)
// to get a body without the normalise step.
Bytes Body(SerialRecord& record, RecordWriter writer = RecordWriter()) {
    Bytes bytes = record.SaveToBytes(std::move(writer));
    // Element bodies inside a stage file carry no version word of their own, so the leading 4-byte
    // version of the saved record is dropped.
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
}

// A stage file laid out by hand; element bodies come from their own records.
struct StageFile {
    // Files below kStageEndMarkVersion must also set endMark to false, or Make appends a word the
    // old layout does not have.
    std::uint32_t version = kCurrentDataVersion;
    // Pairs of setting index and value that replace FieldValue. The first pair for an index wins,
    // and the value is truncated to int for 4-byte fields.
    std::vector<std::pair<int, double>> overrides;
    std::string text = "memo";
    // Five result lines by default. Files older than 181 have theirs replaced on load, as the
    // upgrade test shows.
    std::vector<std::int32_t> lines = {1, 0, 1, 1, 0};
    std::vector<Bytes> blockPalette, charaPalette, itemPalette;
    std::vector<Bytes> blocks, charas, items;
    std::vector<Bytes> backgrounds, texts;
    bool endMark = true;
    std::uint32_t endValue = STAGE_END_MARK;

    double Value(int i) const {
        // A linear search is enough for the handful of overrides any test sets.
        for (const auto& [index, value] : overrides) {
            if (index == i) return value;
        }
        return FieldValue(i);
    }

    Bytes Make() const {
        ByteBuilder b;
        b.U32(version);
        std::uint32_t count = 0;
        // Counts only the settings this version stores. For example, version 150 gets every index
        // except the 27 that FieldFrom dates later.
        for (int i = 0; i < kStageFieldCount; ++i) count += FieldFrom(i) <= version ? 1 : 0;
        b.U32(count);
        for (int i = 0; i < kStageFieldCount; ++i) {
            if (FieldFrom(i) > version) continue;
            // Doubles and integers are written at the width FieldSize gives, so the layout tracks
            // the table and not the members' C++ types.
            if (FieldSize(i) == 8) {
                b.F64(Value(i));
            } else {
                b.I32(static_cast<std::int32_t>(Value(i)));
            }
        }
        // The stage body holds a single string, the memo text, as a count of 1 followed by the
        // string.
        b.U32(1).Str(text);
        b.U32(static_cast<std::uint32_t>(lines.size()));
        for (std::int32_t line : lines) b.I32(line);
        // Area i, member k holds 10 * i + k.
        for (int i = 0; i < AREA_LIMIT_COUNT; ++i) {
            // Each area limit is its own record body: a field count of 8, eight ints and a string
            // count of 0. Area i member k holds 10 * i + k, so area 3 member 2 is 32, area 4
            // member 7 is 47, and member 4, the left margin, is 4 in area 0 and 44 in area 4.
            b.U32(8);
            for (int k = 0; k < 8; ++k) b.I32(10 * i + k);
            b.U32(0);
        }
        // Writes a list as its element count followed by each body. Placed elements get an extra
        // zero word before their body, which palette entries, backgrounds and texts do not.
        auto list = [&](const std::vector<Bytes>& elements, bool placed) {
            b.U32(static_cast<std::uint32_t>(elements.size()));
            for (const Bytes& e : elements) {
                if (placed) b.U32(0);
                b.Bytes(e);
            }
        };
        // The eight lists follow in this order: block, character and item palettes, then placed
        // blocks, characters and items, then backgrounds and texts. The byte-offset arithmetic in
        // the hostile-file test depends on this order.
        list(blockPalette, false);
        list(charaPalette, false);
        list(itemPalette, false);
        list(blocks, true);
        list(charas, true);
        list(items, true);
        list(backgrounds, false);
        list(texts, false);
        // endValue defaults to STAGE_END_MARK, but any word may be planted to show that the load
        // does not compare it.
        if (endMark) b.U32(endValue);
        return b.bytes;
    }
};

Bytes BackgroundBody(std::int32_t plain, std::int32_t colour, std::int32_t layer, double rate,
                     std::int32_t autoX, const std::string& image) {
    // A background body of ten fields in stored order (four ints, two doubles, two ints, two
    // doubles), then one string, the image path. The second double is always twice the first.
    return ByteBuilder()
        .U32(10)
        .I32(1)
        .I32(plain)
        .I32(colour)
        .I32(layer)
        .F64(rate)
        .F64(rate * 2)
        .I32(autoX)
        .I32(0)
        .F64(0)
        .F64(0)
        .U32(1)
        .Str(image)
        .bytes;
}

Bytes TextBody(const std::string& text) {
    // A text element stores no fields and exactly one string.
    return ByteBuilder().U32(0).U32(1).Str(text).bytes;
}

template <class T>
T ZeroEntry() {
    // The fixed defaults the load forces onto entry 0 of each palette. Saving such an entry lets a
    // fixture file equal what a load followed by a save produces.
    T entry;
    SetEntryZeroDefaults(entry);
    return entry;
}

cEdBlock Wall() {
    // A solid-looking palette block with a graphic and a name. It is also the source of the placed
    // blocks in FullStage.
    cEdBlock wall;
    wall.nGraphic = 3;
    wall.strName = "wall";
    return wall;
}

cEdChara Enemy() {
    // Control 1 makes it a computer-controlled character, so FindHero skips it. Its single flow
    // with one command lets the tests check that nested lists survive the round trip.
    cEdChara enemy;
    enemy.nControl = 1;
    enemy.nGraphic = 5;
    enemy.nMaxHp = 3;
    enemy.strName = "敵";
    cEdFlow& flow = enemy.vecFlow.emplace_back();
    flow.nTrigger = 1;
    flow.vecCommand.emplace_back();
    return enemy;
}

cEdChara Hero() {
    // Control 0 with a non-zero graphic is what FindHero looks for.
    cEdChara hero;
    hero.nGraphic = 1;
    hero.nControl = 0;
    hero.nMaxHp = 10;
    hero.strName = "主人公";
    return hero;
}

cEdItem Coin() {
    cEdItem coin;
    coin.nGraphic = 2;
    coin.strName = "coin";
    return coin;
}

// A complete current stage as the editor would write it, already in its normalised form.
StageFile FullStage() {
    // Each palette holds entry 0 in its fixed defaults plus one real entry. Two entries is the
    // size the normalise step pads to, so loading and saving this file changes nothing.
    StageFile f;
    cEdBlock zeroBlock = ZeroEntry<cEdBlock>(), wall = Wall();
    cEdChara zeroChara = ZeroEntry<cEdChara>(), enemy = Enemy(), hero = Hero();
    cEdItem zeroItem = ZeroEntry<cEdItem>(), coin = Coin();
    f.blockPalette = {Body(zeroBlock), Body(wall)};
    f.charaPalette = {Body(zeroChara), Body(enemy)};
    f.itemPalette = {Body(zeroItem), Body(coin)};
    // Two copies of the wall placed side by side at x 3 and 4 in row 9.
    for (std::int16_t x : {3, 4}) {
        cEdBlock placed = Wall();
        placed.nPlaceX = x;
        placed.nPlaceY = 9;
        f.blocks.push_back(Body(placed));
    }
    // The hero is placed first, so FindHero on the loaded stage returns 0.
    hero.nPlaceX = 1;
    enemy.nPlaceX = 7;
    f.charas = {Body(hero), Body(enemy)};
    coin.nPlaceX = 5;
    f.items = {Body(coin)};
    // The first background is a plain colour with no image. The second has an image path with
    // backslashes, which the dumper must escape.
    f.backgrounds = {BackgroundBody(1, 16, 0, 0.1, 0, ""),
                     BackgroundBody(0, 0, 2, 0.5, 1, "bmp\\back\\sky.bmp")};
    f.texts = {TextBody("一"), TextBody("two")};
    return f;
}

void LoadFrom(cEdStage& stage, const Bytes& bytes, bool* stopped = nullptr) {
    // ASSERT_TRUE here returns only from this helper, so a failed open leaves the stage untouched
    // and the calling test goes on. *stopped is then not written either.
    RecordReader reader = RecordReader::FromBytes(bytes);
    ASSERT_TRUE(reader.Ok());
    stage.Load(reader);
    if (stopped) *stopped = reader.StoppedEarly();
}

// Where two files part, for the failure messages of byte comparisons.
std::string Difference(const Bytes& a, const Bytes& b) {
    // Walks both byte vectors while they agree. If a is 10 bytes and b is 12 with the first 10
    // equal, the result names offset 10 of 10 and 12 bytes.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return "equal";
    return "first difference at offset " + std::to_string(i) + " of " + std::to_string(a.size()) +
           " and " + std::to_string(b.size()) + " bytes";
}

std::uint32_t LastU32(const Bytes& bytes) {
    std::uint32_t v = 0;
    // Precondition: at least 4 bytes. The word is read in the host's byte order, the same order
    // the builder wrote it in.
    std::memcpy(&v, bytes.data() + bytes.size() - 4, 4);
    return v;
}

class StageRecord : public ::testing::Test {
protected:
    // Each test starts and ends from ResetDataGlobals, so state set by one test, such as the music
    // table resized below, does not reach the next.
    void SetUp() override { ResetDataGlobals(); }
    void TearDown() override { ResetDataGlobals(); }
};

TEST_F(StageRecord, NewStageHasItsDefaultShapeAndSavesPaddedPalettes) {
    cEdStage stage;
    EXPECT_EQ(stage.FieldCount(), kStageFieldCount);
    // The six 8-byte settings and the remaining 4-byte ones add up to 416 bytes.
    EXPECT_EQ(stage.FieldBytes(), 416u);
    EXPECT_EQ(stage.StringCount(), 1);
    for (int i = 0; i < kStageFieldCount; ++i) {
        // Only the integer settings in IntMembers and the hit-box array are checked for their
        // address. The derived speed values 86 to 92 and the gravity are checked for width only.
        if (FieldSize(i) == 4 && (i < 86 || i > 92) && i != 20) {
            EXPECT_EQ(stage.FieldAt(i).address, &IntSetting(stage, i)) << "field " << i;
        }
        EXPECT_EQ(stage.FieldAt(i).size, FieldSize(i)) << "field " << i;
    }
    EXPECT_EQ(stage.vecBlockPalette.Size(), 1u);
    EXPECT_EQ(stage.vecBackground.Size(), 1u);
    EXPECT_EQ(stage.vecBackground[0].bPlainColour, 1);
    EXPECT_EQ(stage.vecResultLine.Size(), 5u);
    EXPECT_EQ(stage.AreaLimit[AREA_COMPUTER_SHOT].nLeftMargin, 10);
    EXPECT_EQ(stage.nLevel, 10);
    EXPECT_EQ(stage.nCharaHitFlyH, 16);
    // The game-speed constants of its level 10 and gravity 0.4: b = 10 sub-steps.
    EXPECT_EQ(stage.speed.nSubSteps, 10);
    // These are 6 * 10, 8 * 10 and 10 squared for the 10 sub-steps of level 10.
    EXPECT_EQ(stage.speed.nSubSteps6, 60);
    EXPECT_EQ(stage.speed.nSubSteps8, 80);
    EXPECT_EQ(stage.speed.dSubStepsSq, 100.0);
    EXPECT_EQ(stage.speed.dStepGravity, 0.4 / 100.0);

    // SaveToBytes normalises the stage first, padding its one-entry palettes to two, which the
    // last check of this test observes.
    const Bytes bytes = stage.SaveToBytes();
    EXPECT_EQ(LastU32(bytes), STAGE_END_MARK);
    // Read as the file holds it: a normalising read would pad short palettes by itself.
    cEdStage back;
    // Emptied so that the five result lines found after the load can only have come from the file.
    back.vecResultLine.Clear();
    RecordReader reader = RecordReader::FromBytes(bytes);
    // With normalising off, the stage shows the lists exactly as saved, so the palette sizes of 2
    // prove the writer padded them.
    reader.SetNormalize(false);
    back.Load(reader);
    EXPECT_FALSE(reader.StoppedEarly());
    EXPECT_EQ(back.vecBlockPalette.Size(), 2u);
    EXPECT_EQ(back.vecCharaPalette.Size(), 2u);
    EXPECT_EQ(back.vecItemPalette.Size(), 2u);
    EXPECT_EQ(back.vecBlock.Size() + back.vecChara.Size() + back.vecItem.Size(), 0u);
    EXPECT_EQ(back.vecBackground.Size(), 1u);
    EXPECT_EQ(back.vecResultLine.Size(), 5u);
    // The saved stage itself was normalised: its palettes were padded too.
    EXPECT_EQ(stage.vecCharaPalette.Size(), 2u);
}

TEST_F(StageRecord, NormalisedCurrentFileLoadsIntoTheRightMembersAndSavesBackByteForByte) {
    // FullStage is already in normalised form, so the load changes nothing and the save must
    // reproduce these bytes exactly.
    const Bytes golden = FullStage().Make();
    cEdStage stage;
    bool stopped = true;
    LoadFrom(stage, golden, &stopped);
    EXPECT_FALSE(stopped);

    // Each integer setting must hold its own distinct FieldValue, which catches two members
    // swapped in the registration order.
    for (const auto& [index, member] : IntMembers()) {
        EXPECT_EQ(stage.*member, static_cast<std::int32_t>(FieldValue(index))) << "field " << index;
    }
    // The hit boxes hold 1000 + index, from 1051 to 1058.
    for (int i = 51; i <= 58; ++i) EXPECT_EQ(stage.nHeroHitBox[i - 51], 1000 + i);
    EXPECT_EQ(stage.dGravity, 0.5);
    // Level 15 gives 5 sub-steps, so 8 * 5 = 40, and 60 / 5 = 12 for the speed limit.
    EXPECT_EQ(stage.speed.nSubSteps, 5);
    EXPECT_EQ(stage.speed.nSubSteps8, 40);
    EXPECT_EQ(stage.speed.dStepSpeedLimit, 12.0);
    EXPECT_EQ(stage.strText, "memo");
    EXPECT_EQ(stage.vecResultLine.Size(), 5u);
    EXPECT_EQ(stage.vecResultLine[1], 0);
    // Area member values follow the 10 * i + k rule of StageFile::Make.
    EXPECT_EQ(stage.AreaLimit[3].bTopOn, 32);
    EXPECT_EQ(stage.AreaLimit[4].nBottomMargin, 47);
    ASSERT_EQ(stage.vecCharaPalette.Size(), 2u);
    EXPECT_EQ(stage.vecCharaPalette[1].strName, "敵");
    ASSERT_EQ(stage.vecChara.Size(), 2u);
    EXPECT_EQ(stage.vecChara[1].nPlaceX, 7);
    ASSERT_EQ(stage.vecChara[1].vecFlow.Size(), 1u);
    EXPECT_EQ(stage.vecChara[1].vecFlow[0].vecCommand.Size(), 1u);
    ASSERT_EQ(stage.vecBlock.Size(), 2u);
    EXPECT_EQ(stage.vecBlock[1].nPlaceX, 4);
    ASSERT_EQ(stage.vecBackground.Size(), 2u);
    EXPECT_EQ(stage.vecBackground[1].strImage, "bmp\\back\\sky.bmp");
    ASSERT_EQ(stage.vecText.Size(), 2u);
    EXPECT_EQ(stage.vecText[0].strText, "一");
    EXPECT_EQ(stage.dwEndMark, STAGE_END_MARK);
    EXPECT_EQ(stage.FindHero(), 0);

    const Bytes saved = stage.SaveToBytes();
    // Difference reports the first differing offset rather than dumping both byte vectors.
    EXPECT_TRUE(saved == golden) << Difference(saved, golden);
}

TEST_F(StageRecord, EveryPrefixOfAFileIsAPartialRead) {
    const Bytes golden = FullStage().Make();
    // Starts at 4 so that the version word is present and the reader opens. Every shorter cut, up
    // to one byte short of the whole file, must report an early stop.
    for (std::size_t n = 4; n < golden.size(); ++n) {
        cEdStage stage;
        bool stopped = false;
        LoadFrom(stage, Bytes(golden.begin(), golden.begin() + static_cast<long>(n)), &stopped);
        ASSERT_TRUE(stopped) << "a file cut after " << n << " of " << golden.size() << " bytes";
    }
}

TEST_F(StageRecord, OldLayoutsAreWrittenAsTheLayoutTableGivesThem) {
    // Covers each version at which FieldFrom starts a setting, the 172/173 end-mark boundary and
    // 181 for the result lines, so each old layout is written once.
    for (std::uint32_t version :
         {150u, 155u, 166u, 172u, 173u, 181u, 183u, 184u, 199u, 200u, 225u, 747u}) {
        StageFile f;
        f.version = version;
        // Only files from the end-mark version onward end with the end word.
        f.endMark = version >= kStageEndMarkVersion;
        cEdStage stage;
        LoadFrom(stage, f.Make());
        // Lists the old writer would write as they are: the same empty ones as the file.
        stage.vecBlockPalette.Clear();
        // Loading pads the palettes and adds a default background. Clearing these lists restores
        // the empty ones the hand-made file stored.
        stage.vecCharaPalette.Clear();
        stage.vecItemPalette.Clear();
        stage.vecBackground.Clear();
        stage.vecResultLine.Clear();
        // Refilled from the file because a load below version 181 replaces the result lines.
        for (std::int32_t line : f.lines) stage.vecResultLine.push_back(line);
        // The old-version writer must drop the settings that version lacks and write the end word
        // only where that version has one.
        EXPECT_EQ(stage.SaveToBytes(RecordWriter::ForOldVersion(version)), f.Make())
            << "version " << version;
    }
}

// What an older file's upgrade gives each setting the file does not store.
std::int32_t UpgradedValue(int i) {
    // For settings an older file lacks: fields 41, 42, 65 and 66 copy the ordinary hit size stored
    // in 39, 40, 63 and 64, while others get a fixed value. For example, field 36 becomes 24 and
    // field 60 becomes 30.
    switch (i) {
        case 24:
            return 1;
        case 29:
            return 1;
        case 35:
        case 37:
        case 38:
            return 16;
        case 36:
            return 24;
        case 41:
            // With FieldValue(39) = 1039, an upgraded field 41 reads 1039.
            return static_cast<std::int32_t>(FieldValue(39));
        case 42:
            return static_cast<std::int32_t>(FieldValue(40));
        case 47:
            return 1;
        case 55:
            return 5;
        case 59:
        case 61:
            return 16;
        case 60:
        case 62:
            return 30;
        case 65:
            return static_cast<std::int32_t>(FieldValue(63));
        case 66:
            return static_cast<std::int32_t>(FieldValue(64));
        case 69:
        case 70:
            return 1;
        default:
            // The listed fields are upgraded to zero.
            return 0;  // 25, 30, 32, 48, 49, 50, 51, 71, 72
    }
}

TEST_F(StageRecord, EachUpgradeAppliesBelowItsVersionAndNotFromIt) {
    // Pairs such as 165 and 166 or 224 and 225 place each version on both sides of a boundary, so
    // an upgrade applied one version too far shows.
    for (std::uint32_t version : {150u, 154u, 155u, 165u, 166u, 180u, 181u, 182u, 183u, 184u, 198u,
                                  199u, 200u, 224u, 225u}) {
        // Three and seven result lines, neither of them the default five, so keeping or replacing
        // the stored lines is visible.
        for (const std::vector<std::int32_t>& lines :
             {std::vector<std::int32_t>{1, 1, 1}, std::vector<std::int32_t>{1, 1, 1, 1, 1, 1, 1}}) {
            StageFile f;
            f.version = version;
            f.endMark = version >= kStageEndMarkVersion;
            f.lines = lines;
            cEdStage stage;
            // Values a loaded stage must not keep: the upgrade, not the defaults, decides.
            for (int i = 0; i < kStageFieldCount; ++i) {
                // A value the load should never leave behind. If a field absent from the file
                // still reads 7777, no upgrade set it.
                if (FieldFrom(i) != 0) IntSetting(stage, i) = 7777;
            }
            bool stopped = true;
            LoadFrom(stage, f.Make(), &stopped);
            EXPECT_FALSE(stopped) << "version " << version;
            for (int i = 0; i < kStageFieldCount; ++i) {
                if (FieldFrom(i) == 0) continue;
                // A stored field keeps its fixture value, and one the version lacks takes its
                // upgrade value.
                const std::int32_t expected = FieldFrom(i) <= version
                                                  ? static_cast<std::int32_t>(FieldValue(i))
                                                  : UpgradedValue(i);
                EXPECT_EQ(IntSetting(stage, i), expected)
                    << "version " << version << " field " << i;
            }
            std::vector<std::int32_t> expectedLines = lines;
            // Below 181, the stored lines, whatever their count, become {1, 1, 1, 0, 0}. From 181
            // on they stay as stored, with three or seven entries.
            if (version < 181) expectedLines = {1, 1, 1, 0, 0};
            EXPECT_EQ(
                std::vector<std::int32_t>(stage.vecResultLine.begin(), stage.vecResultLine.end()),
                expectedLines)
                << "version " << version;
            // Saved in the current layout with every field.
            const Bytes saved = stage.SaveToBytes();
            // The first two words of any saved stage are the current version and the full field
            // count.
            std::uint32_t head[2];
            std::memcpy(head, saved.data(), 8);
            EXPECT_EQ(head[0], kCurrentDataVersion);
            EXPECT_EQ(head[1], static_cast<std::uint32_t>(kStageFieldCount));
        }
    }
}

TEST_F(StageRecord, VersionOneFiftyGetsEveryLaterSettingsUpgrade) {
    StageFile f;
    // 150 is below every FieldFrom version and every upgrade boundary here, so all upgrades apply
    // together.
    f.version = 150;
    f.endMark = false;
    f.lines = {1, 1, 1, 1, 1};
    cEdStage stage;
    LoadFrom(stage, f.Make());
    // Upgrading copies the stored hit size into the fly size: both read 1039 here.
    EXPECT_EQ(stage.nHeroHitFlyW, stage.nHeroHitW);
    EXPECT_EQ(stage.nHeroHitFlyH, stage.nHeroHitH);
    EXPECT_EQ(stage.nBgmParam, 1);
    EXPECT_EQ(stage.bStatusShown, 1);
    EXPECT_EQ(stage.vecResultLine[3], 0);
    EXPECT_EQ(stage.vecResultLine[4], 0);
    EXPECT_EQ(stage.nCharaBodyH, 30);
    EXPECT_EQ(stage.nCharaBodyFlyAlign, 1);
}

TEST_F(StageRecord, EndValueIsReadFrom173AndNeverComparedByTheLoad) {
    struct Case {
        std::uint32_t version;
        bool endMark;
        std::uint32_t value;
        bool stopped;
        std::uint32_t read;
    } cases[] = {
        {172, false, 0, false, 0},   // none stored, none read
        {172, true, 99, false, 0},   // a trailing value is not the stage's
        {173, true, 42, false, 42},  // read, any value accepted
        {174, true, 1, false, 1},    // the load accepts it; play refuses it before
        {747, true, STAGE_END_MARK, false, STAGE_END_MARK},
        {173, false, 0, true, 0},  // missing: the file is short
    };
    // Each case starts the flag opposite to what it expects, so a load that never writes the flag
    // fails.
    for (const Case& c : cases) {
        StageFile f;
        f.version = c.version;
        f.endMark = c.endMark;
        f.endValue = c.value;
        cEdStage stage;
        bool stopped = !c.stopped;
        LoadFrom(stage, f.Make(), &stopped);
        EXPECT_EQ(stopped, c.stopped) << c.version;
        EXPECT_EQ(stage.dwEndMark, c.read) << c.version;
    }
}

TEST_F(StageRecord, NormaliseClampsLimitsRecomputesSpeedAndPadsPalettes) {
    StageFile f;
    // Width 30 and height 20 shrink the stage under the stored scroll limits. Field 86 at 99, 90
    // at 1e9 and 92 at -3 are wrong derived values that normalising must overwrite.
    f.overrides = {{0, 30},  {3, 20},  {8, 50},   {9, 100}, {10, 100},
                   {11, -7}, {86, 99}, {90, 1e9}, {92, -3}};
    cEdBlock onlyEntry;
    f.blockPalette = {Body(onlyEntry)};
    cEdStage stage;
    LoadFrom(stage, f.Make());
    // For width 30: left 50 becomes 30 - 20 = 10 and right 100 becomes 29. For height 20, top 100
    // becomes 5, while the bottom limit of -7 is not raised.
    EXPECT_EQ(stage.nScrollLimitLeft, 10);
    EXPECT_EQ(stage.nScrollLimitRight, 29);
    EXPECT_EQ(stage.nScrollLimitTop, 5);
    EXPECT_EQ(stage.nScrollLimitBottom, -7);  // only upper bounds
    // The stored derived values are ignored and recomputed from level 15 and gravity 0.5.
    EXPECT_EQ(stage.speed.nSubSteps, 5);
    EXPECT_EQ(stage.speed.dStepGravity, 0.5 / 25.0);
    EXPECT_EQ(stage.speed.nSubSteps8, 40);
    EXPECT_EQ(stage.speed.nSubSteps6, 30);
    ASSERT_EQ(stage.vecBlockPalette.Size(), 2u);
    // The padded entry is a freshly constructed block, recognised by its nExemptSide of 255.
    EXPECT_EQ(stage.vecBlockPalette[1].nExemptSide, 255);  // a new block
    EXPECT_EQ(stage.vecCharaPalette.Size(), 2u);

    // Width - 20 is also applied before a save, and a huge width cannot overflow it.
    stage.nWidth = 25;
    stage.nScrollLimitLeft = 9;
    stage.SaveToBytes();
    // 25 - 20 = 5, so SaveToBytes runs the same clamp on the stage in memory.
    EXPECT_EQ(stage.nScrollLimitLeft, 5);
    stage.nWidth = INT32_MIN;
    stage.nHeight = INT32_MIN;
    stage.nScrollLimitLeft = 0;
    stage.nScrollLimitTop = 0;
    stage.Normalize();
    // Width - 20 would overflow below INT32_MIN, so the bound saturates there instead of wrapping
    // to a large positive limit.
    EXPECT_EQ(stage.nScrollLimitLeft, INT32_MIN);  // width - 20 does not fit: clamped to it
    EXPECT_EQ(stage.nScrollLimitTop, INT32_MIN);
}

TEST_F(StageRecord, MusicIndexOutsideTheMusicTableBecomesZero) {
    // Three music entries make 0 to 2 the valid indices. 3, 4 and -1 fall outside and become 0.
    EdDatabase.vecBgm.resize(3);
    struct Case {
        std::int32_t stored, loaded;
    } cases[] = {{2, 2}, {3, 0}, {4, 0}, {-1, 0}};
    for (const Case& c : cases) {
        StageFile f;
        f.overrides = {{23, static_cast<double>(c.stored)}};
        cEdStage stage;
        LoadFrom(stage, f.Make());
        EXPECT_EQ(stage.nBgm, c.loaded) << c.stored;
    }
}

TEST_F(StageRecord, EntryZeroOfEachLoadedPaletteGetsItsFixedDefaults) {
    // Entry 0 of each palette is overwritten in the file with a real entry, so the load's reset is
    // visible.
    StageFile f = FullStage();
    cEdBlock block = Wall();
    cEdChara chara = Enemy();
    cEdItem item = Coin();
    f.blockPalette[0] = Body(block);
    f.charaPalette[0] = Body(chara);
    f.itemPalette[0] = Body(item);
    cEdStage stage;
    LoadFrom(stage, f.Make());
    // The fixed defaults replace graphic and name, while entry 1 keeps the wall it stored.
    EXPECT_EQ(stage.vecBlockPalette[0].nGraphic, 0);
    EXPECT_EQ(stage.vecBlockPalette[0].strName, "");
    EXPECT_EQ(stage.vecCharaPalette[0].nControl, 1);
    EXPECT_EQ(stage.vecCharaPalette[0].nZ, 3);
    EXPECT_EQ(stage.vecCharaPalette[0].vecFlow.Size(), 1u);  // its flows stay
    EXPECT_EQ(stage.vecItemPalette[0].strName, "");
    EXPECT_EQ(stage.vecBlockPalette[1].strName, "wall");
}

TEST_F(StageRecord, PlacedObjectsInheritFromTheStagesOwnPalette) {
    StageFile f = FullStage();
    cEdChara placed;
    // Kind 2 inherits from the stage's own palette, and index 1 is the enemy stored there by
    // FullStage.
    placed.nInheritKind = 2;
    placed.nInheritIndex = 1;
    placed.vecInherit.Fill(1);  // every group from stage palette entry 1, the enemy
    placed.nPlaceX = 12;
    // Written through the old-version writer at the current version, which the normalise checks
    // below show keeps values unchanged. The inheritance fields therefore reach the file as set.
    f.charas.push_back(Body(placed, RecordWriter::ForOldVersion(kCurrentDataVersion)));
    cEdStage stage;
    LoadFrom(stage, f.Make());
    ASSERT_EQ(stage.vecChara.Size(), 3u);
    EXPECT_EQ(stage.vecChara[2].nInheritKind, 2);
    EXPECT_EQ(stage.vecChara[2].strName, "敵");
    EXPECT_EQ(stage.vecChara[2].nGraphic, 5);
    EXPECT_EQ(stage.vecChara[2].nPlaceX, 12);
}

// A stage palette entry with one flow of `commands` commands and `placed` placed characters
// inheriting every group from it: the copies would grow with the product of the two.
Bytes InheritingPlacements(int commands, int placed) {
    // Only one copy of the flows is stored, in palette entry 1. Loading resolves each placement's
    // inheritance, so 40 placements of 50 commands need 2000 copied commands.
    cEdStage stage;
    stage.vecCharaPalette.resize(2);
    cEdChara& source = stage.vecCharaPalette[1];
    source.nGraphic = 5;
    cEdFlow& flow = source.vecFlow.emplace_back();
    for (int i = 0; i < commands; ++i) flow.vecCommand.emplace_back();
    for (int i = 0; i < placed; ++i) {
        cEdChara& chara = stage.vecChara.emplace_back();
        chara.nInheritKind = 2;
        chara.nInheritIndex = 1;
        chara.vecInherit.Fill(1);
    }
    // The file stays small however many copies the load will make.
    return stage.SaveToBytes();
}

TEST_F(StageRecord, ListsInheritedByPlacedObjectsAreCopiedOrTheStageIsRefused) {
    constexpr int kCommands = 50;
    constexpr int kPlaced = 40;
    const Bytes bytes = InheritingPlacements(kCommands, kPlaced);
    // What the copy of one placement's flows takes.
    CheckedVector<cEdFlow> flows(1);
    flows[0].vecCommand.resize(kCommands);
    // The bytes one placement's inherited flow list takes, which is the unit of the budgets below.
    const std::size_t onePlacement = CopyBytes(flows);
    struct Case {
        std::size_t budget;  // 0: the stage's own
        bool all;            // every placed character gets its own copy; else the read stops
    } cases[] = {{0, true}, {onePlacement * 7 / 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        // Opened first, it covers the whole load: the stage's own budget then does nothing.
        std::optional<InheritanceBudget> budget;
        // Three and a half placements' worth: the fourth copy does not fit, so the read stops
        // after three.
        if (c.budget) budget.emplace(c.budget);
        cEdStage stage;
        bool stopped = false;
        LoadFrom(stage, bytes, &stopped);
        EXPECT_EQ(stopped, !c.all);
        // Placed characters are all read even when the budget runs out. Only their inherited
        // copies are missing.
        ASSERT_EQ(stage.vecChara.Size(), static_cast<unsigned>(kPlaced));
        std::size_t copied = 0;
        std::size_t commands = 0;
        for (const cEdChara& chara : stage.vecChara) {
            copied += CopyBytes(chara.vecFlow);
            for (const cEdFlow& flow : chara.vecFlow) commands += flow.vecCommand.Size();
        }
        if (c.all) {
            EXPECT_EQ(commands, std::size_t{kCommands} * kPlaced);
        } else {
            // Three placements' copies fitted, the fourth did not.
            EXPECT_LE(copied, c.budget);
            EXPECT_EQ(commands, std::size_t{kCommands} * 3);
        }
    }
}

// A stage may place as many blocks as its map holds, every one inheriting its name and
// conditions from one palette entry: the copies take a few tens of megabytes, far within the
// budget, so the stage loads whole.
TEST_F(StageRecord, AStageOfHalfAMillionInheritingBlocksLoads) {
    // 471350 placements at a width of 1000 fill 471 full rows and part of one more, so the height
    // of 472 holds them all.
    constexpr int kPlaced = 471350;
    constexpr int kWidth = 1000;
    cEdStage stage;
    stage.nWidth = kWidth;
    stage.nHeight = kPlaced / kWidth + 1;
    stage.vecBlockPalette.resize(2);
    cEdBlock& source = stage.vecBlockPalette[1];
    source.strName = "the outer wall of the keep";  // beyond the inline buffer: copied on the heap
    source.vecCondition.resize(2);
    stage.vecBlock.resize(kPlaced);
    for (int i = 0; i < kPlaced; ++i) {
        cEdBlock& block = stage.vecBlock[i];
        // Block i sits at x = i % 1000 and y = i / 1000, so the last block, 471349, is at 349,
        // 471.
        block.nPlaceX = static_cast<std::int16_t>(i % kWidth);
        block.nPlaceY = static_cast<std::int16_t>(i / kWidth);
        block.nInheritKind = 2;
        block.nInheritIndex = 1;
        block.vecInherit.Fill(0);
        block.vecInherit[0] = 1;  // the name
        block.vecInherit[1] = 1;  // the conditions
    }
    // Each copy takes memory (the name is too long for the inline buffer), in all far less
    // than the budget's cap; counted per name byte and record, they were four times as many
    // as the million once allowed.
    const std::size_t copies =
        std::size_t{kPlaced} * (CopyBytes(source.strName) + CopyBytes(source.vecCondition));
    EXPECT_GT(CopyBytes(source.strName), 0u);
    // Half the cap leaves a margin, so the whole load has to fit the budget.
    EXPECT_LT(copies, InheritanceBudget::kMemoryCap / 2);
    const Bytes bytes = stage.SaveToBytes();
    // Frees the half-million source blocks before the load builds its own.
    stage = cEdStage();

    cEdStage loaded;
    bool stopped = true;
    LoadFrom(loaded, bytes, &stopped);
    EXPECT_FALSE(stopped);
    ASSERT_EQ(loaded.vecBlock.Size(), static_cast<unsigned>(kPlaced));
    for (int i : {0, kPlaced / 2, kPlaced - 1}) {
        EXPECT_EQ(loaded.vecBlock[i].strName, "the outer wall of the keep") << i;
        EXPECT_EQ(loaded.vecBlock[i].vecCondition.Size(), 2u) << i;
    }
}

// A stage saved before its common-palette enemy's flows were written (the file carries no
// copy of them) still gives every one of its placements all the flows when it is loaded:
// the copy limit does not follow the stage file's size.
TEST_F(StageRecord, ASmallStageInheritsLargeCommonFlowsInEveryPlacement) {
    constexpr int kFlows = 15;
    constexpr int kCommands = 4;
    constexpr int kPlaced = 60;
    // A common palette whose entry 1 the placements inherit from with kind 1. It is installed for
    // this test's scope beside the current stage palettes.
    CheckedVector<cEdBlock> blocks(2);
    CheckedVector<cEdChara> charas(2);
    CheckedVector<cEdItem> items(2);
    PaletteScope scope(PaletteLists{&blocks, &charas, &items}, StagePaletteLists());
    cEdStage stage;
    stage.vecCharaPalette.resize(2);
    for (int i = 0; i < kPlaced; ++i) {
        cEdChara& chara = stage.vecChara.emplace_back();
        chara.nInheritKind = 1;
        chara.nInheritIndex = 1;
        chara.vecInherit.Fill(1);
    }
    // Saved while the common enemy has no flows, so the file carries nothing of what the load will
    // copy.
    const Bytes bytes = stage.SaveToBytes();
    // The common palette's enemy as it is now, with flows the stage never saw.
    for (int f = 0; f < kFlows; ++f) {
        cEdFlow& flow = charas[1].vecFlow.emplace_back();
        // Long text and many parameters make each copied flow far larger than the whole stage
        // file.
        flow.strText = std::string(200, 'x');
        for (int i = 0; i < kCommands; ++i) flow.vecCommand.emplace_back().vecParam.resize(64, 1);
    }
    // The copies take far more than the file: still all are made, within the budget.
    ASSERT_GT(std::size_t{kPlaced} * CopyBytes(charas[1].vecFlow), 100 * bytes.size());
    cEdStage loaded;
    bool stopped = true;
    LoadFrom(loaded, bytes, &stopped);
    EXPECT_FALSE(stopped);
    ASSERT_EQ(loaded.vecChara.Size(), static_cast<unsigned>(kPlaced));
    for (const cEdChara& chara : loaded.vecChara) {
        // Every one of the 60 placements receives all 15 flows, none cut short by a limit derived
        // from the file's size.
        ASSERT_EQ(chara.vecFlow.Size(), static_cast<unsigned>(kFlows));
        EXPECT_EQ(chara.vecFlow[kFlows - 1].vecCommand.Size(), static_cast<unsigned>(kCommands));
    }
}

TEST_F(StageRecord, NormaliseChecksPlacedObjectsAndTheirPaletteReferences) {
    // The stage palettes hold two entries each: index 2 is past their end.
    struct Case {
        const char* what;
        void (*place)(cEdStage&);
        int (*get)(const cEdStage&);
        int stored;
        int normalised;
    } cases[] = {
        {"block item past the stage palette",
         [](cEdStage& s) {
             cEdBlock& b = s.vecBlock.emplace_back();
             b.nGraphic = 3;
             b.nItemPalette = 2;
             b.nItemIndex = 2;
         },
         [](const cEdStage& s) { return int{s.vecBlock.back().nItemPalette}; }, 2, 0},
        {"block item inside the stage palette",
         [](cEdStage& s) {
             cEdBlock& b = s.vecBlock.emplace_back();
             b.nGraphic = 3;
             b.nItemPalette = 2;
             b.nItemIndex = 1;
         },
         [](const cEdStage& s) { return int{s.vecBlock.back().nItemIndex}; }, 1, 1},
        {"block inheriting past the stage palette",
         [](cEdStage& s) {
             cEdBlock& b = s.vecBlock.emplace_back();
             b.nInheritKind = 2;
             b.nInheritIndex = 2;
         },
         [](const cEdStage& s) { return int{s.vecBlock.back().nInheritKind}; }, 2, 0},
        {"block without a graphic is not solid",
         [](cEdStage& s) {
             cEdBlock& b = s.vecBlock.emplace_back();
             b.nGraphic = 0;
             b.nHitType = 2;
         },
         [](const cEdStage& s) { return int{s.vecBlock.back().nHitType}; }, 2, 0},
        {"character inheriting past the stage palette",
         [](cEdStage& s) {
             cEdChara& c = s.vecChara.emplace_back();
             c.nInheritKind = 2;
             c.nInheritIndex = 2;
         },
         [](const cEdStage& s) { return int{s.vecChara.back().nInheritKind}; }, 2, 0},
        {"player character without clones",
         [](cEdStage& s) {
             cEdChara& c = s.vecChara.emplace_back();
             c.nControl = 0;
             c.nClones = 3;
         },
         [](const cEdStage& s) { return int{s.vecChara.back().nClones}; }, 3, 0},
        {"character size at least 1", [](cEdStage& s) { s.vecChara.emplace_back().nGiant = 0; },
         [](const cEdStage& s) { return int{s.vecChara.back().nGiant}; }, 0, 1},
        {"item inheriting past the stage palette",
         [](cEdStage& s) {
             cEdItem& i = s.vecItem.emplace_back();
             i.nInheritKind = 2;
             i.nInheritIndex = 2;
         },
         [](const cEdStage& s) { return int{s.vecItem.back().nInheritKind}; }, 2, 0},
    };
    // Reads without normalising and so reports what the bytes hold. Each case first confirms its
    // bad value really reached the file.
    auto rawRead = [](const Bytes& bytes) {
        cEdStage stage;
        RecordReader reader = RecordReader::FromBytes(bytes);
        reader.SetNormalize(false);
        stage.Load(reader);
        EXPECT_FALSE(reader.StoppedEarly());
        return stage;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cEdStage stage;
        // FullStage gives each stage palette two entries, so index 1 is valid and index 2 is one
        // past the end.
        LoadFrom(stage, FullStage().Make());
        c.place(stage);
        // The old-version writer at the current version skips normalising, producing a file that
        // still holds the bad value.
        const Bytes raw = stage.SaveToBytes(RecordWriter::ForOldVersion(kCurrentDataVersion));
        ASSERT_EQ(c.get(rawRead(raw)), c.stored);

        cEdStage loaded;
        // The normalising load corrects the value read from the raw file.
        LoadFrom(loaded, raw);
        EXPECT_EQ(c.get(loaded), c.normalised) << "after a load";

        // The plain save corrects the stage in memory as well as the bytes it writes.
        const Bytes saved = stage.SaveToBytes();
        EXPECT_EQ(c.get(stage), c.normalised) << "before a save";
        EXPECT_EQ(c.get(rawRead(saved)), c.normalised) << "in the saved file";
    }
}

TEST_F(StageRecord, FindHeroTakesTheFirstPlayerCharacterWithAGraphic) {
    struct Case {
        std::vector<std::pair<int, int>> charas;  // graphic, control
        int hero;
    } cases[] = {
        {{}, -1},
        {{{5, 1}, {0, 0}, {2, 0}, {3, 0}}, 2},
        {{{5, 1}, {0, 0}}, -1},
        {{{1, 0}}, 0},
    };
    // Control 0 marks a player character. A character with graphic 0 is skipped, so in the second
    // case index 2 is chosen over index 1, and with none found the result is -1.
    for (const Case& c : cases) {
        cEdStage stage;
        for (auto [graphic, control] : c.charas) {
            cEdChara& chara = stage.vecChara.emplace_back();
            chara.nGraphic = static_cast<std::int16_t>(graphic);
            chara.nControl = static_cast<std::int8_t>(control);
        }
        EXPECT_EQ(stage.FindHero(), c.hero);
        EXPECT_EQ(stage.HasHero(), c.hero != -1);
    }
}

TEST_F(StageRecord, ReplayBodyTakesSettingsFromTheSourceAndPalettesFromThisStage) {
    cEdStage running;
    LoadFrom(running, FullStage().Make());
    // The settings and per-stage parts of the replay come from this stage.
    cEdStage loaded;  // as the stage was handed over for play: no palettes
    loaded.nWidth = 64;
    loaded.nHeight = 40;
    loaded.nTimeLimit = 90;
    loaded.strText = "source";
    loaded.vecResultLine[2] = 0;
    loaded.AreaLimit[AREA_ITEM].Set(1, 0, 0, 0, 4, 0, 0, 0);
    loaded.vecBackground[0].nColour = 5;
    loaded.vecText.emplace_back().strText = "from source";
    // Drops the palettes and placed objects, as a stage handed over for play has none.
    loaded.FreePalettes();
    running.nTimeLimit = 1;  // this stage's settings are not written

    RecordWriter writer;
    // Settings, text, result lines, areas, backgrounds and texts are taken from loaded, while
    // palettes and placed objects come from running, so running's time limit of 1 never appears.
    running.SaveForReplay(writer, loaded);
    EXPECT_EQ(LastU32(writer.Bytes()), STAGE_END_MARK);
    // Neither stage was normalised: the source still has no palettes.
    EXPECT_EQ(loaded.vecBlockPalette.Size(), 0u);

    // Here the version is handed to the reader directly rather than read from the bytes as
    // FromBytes does.
    RecordReader reader(writer.Bytes(), kCurrentDataVersion);
    cEdStage replay;
    replay.Load(reader);
    EXPECT_FALSE(reader.StoppedEarly());
    // Width, time limit, text and areas all match the source stage, not running.
    EXPECT_EQ(replay.nWidth, 64);
    EXPECT_EQ(replay.nTimeLimit, 90);
    EXPECT_EQ(replay.strText, "source");
    EXPECT_EQ(replay.vecResultLine[2], 0);
    EXPECT_EQ(replay.AreaLimit[AREA_ITEM].nLeftMargin, 4);
    ASSERT_EQ(replay.vecBackground.Size(), 1u);
    EXPECT_EQ(replay.vecBackground[0].nColour, 5);
    ASSERT_EQ(replay.vecText.Size(), 1u);
    EXPECT_EQ(replay.vecText[0].strText, "from source");
    // Palettes and placements come from running: two chara entries, two characters, two blocks and
    // one item, with the hero still first.
    ASSERT_EQ(replay.vecCharaPalette.Size(), 2u);
    EXPECT_EQ(replay.vecCharaPalette[1].strName, "敵");
    ASSERT_EQ(replay.vecChara.Size(), 2u);
    EXPECT_EQ(replay.vecBlock.Size(), 2u);
    EXPECT_EQ(replay.vecItem.Size(), 1u);
    EXPECT_EQ(replay.FindHero(), 0);
}

TEST_F(StageRecord, CopiesCarryEveryPart) {
    cEdStage a;
    LoadFrom(a, FullStage().Make());
    cEdStage b;
    // Copy assignment and copy construction must each save to the same bytes as the original.
    b = a;
    EXPECT_EQ(b.SaveToBytes(), a.SaveToBytes());
    cEdStage c(a);
    EXPECT_EQ(c.SaveToBytes(), a.SaveToBytes());
    // The copies own their members: changing one leaves the other.
    b.vecChara[0].strName = "other";
    // Area 0's left margin was 4, from the 10 * i + k rule. It changes only in the copy.
    b.AreaLimit[0].nLeftMargin = 99;
    EXPECT_NE(b.SaveToBytes(), a.SaveToBytes());
    EXPECT_EQ(a.AreaLimit[0].nLeftMargin, 4);
}

TEST_F(StageRecord, FreePalettesGivesUpElementsAndStorage) {
    cEdStage stage;
    LoadFrom(stage, FullStage().Make());
    // Both the elements and the reserved storage go, which capacity() of 0 confirms.
    stage.FreePalettes();
    for (auto* list : {&stage.vecBlockPalette, &stage.vecBlock}) {
        EXPECT_EQ(list->Size(), 0u);
        EXPECT_EQ(list->capacity(), 0u);
    }
    EXPECT_EQ(stage.vecCharaPalette.capacity() + stage.vecChara.capacity() +
                  stage.vecItemPalette.capacity() + stage.vecItem.capacity(),
              0u);
    // Backgrounds are not palettes and keep both of their entries.
    EXPECT_EQ(stage.vecBackground.Size(), 2u);
}

TEST_F(StageRecord, HostileCountsAndSurplusFieldsEndTheReadWithoutAllocating) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    {
        StageFile f;
        f.lines = {};
        Bytes b = f.Make();
        // The result-line count claims a billion entries.
        const std::size_t at = 4 + 4 + 416 + 4 + 4 + 5;
        const std::uint32_t huge = 0x40000000;
        // 4 bytes of version, 4 of field count, 416 of settings, 4 of string count, 4 of text
        // length and the 5 bytes stored for the memo text put offset 437 on the result-line count,
        // which was 0 because the lines list is empty.
        std::memcpy(b.data() + at, &huge, 4);
        cases.push_back({"result lines", b});
    }
    {
        StageFile f = FullStage();
        Bytes b = f.Make();
        // The placed-block count: after the three palettes.
        StageFile head = f;
        head.blocks.clear();
        head.charas.clear();
        head.items.clear();
        head.backgrounds.clear();
        head.texts.clear();
        head.endMark = false;
        const Bytes prefix = head.Make();
        // The prefix ends with five zero counts: placed blocks, characters, items, backgrounds and
        // texts. Twenty bytes back is the placed-block count, at the same offset in the full file
        // because both files agree up to there.
        const std::size_t at = prefix.size() - 5 * 4;
        const std::uint32_t huge = 0xFFFFFFFF;
        std::memcpy(b.data() + at, &huge, 4);
        cases.push_back({"placed blocks", b});
    }
    {
        Bytes b = StageFile().Make();
        // One more field than the stage registers, which must end the read instead of being taken
        // as a setting.
        const std::uint32_t more = kStageFieldCount + 1;
        std::memcpy(b.data() + 4, &more, 4);
        cases.push_back({"surplus field", b});
    }
    for (const Case& c : cases) {
        cEdStage stage;
        bool stopped = false;
        LoadFrom(stage, c.bytes, &stopped);
        EXPECT_TRUE(stopped) << c.what;
        // A forged count may leave at most the five default lines and never any placed blocks, so
        // nothing is allocated from it.
        EXPECT_LE(stage.vecResultLine.Size(), 5u) << c.what;
        EXPECT_EQ(stage.vecBlock.Size(), 0u) << c.what;
    }
}

TEST_F(StageRecord, DumperPrintsNestedListsAndTheEndValue) {
    // A name with a suffix after the stage extension resolves to the same record kind as the bare
    // extension.
    const RecordKind* kind = FindKindForFile("Stage1.stg4_010");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(FindKindForFile("Stage1.stg4"), kind);
    auto record = kind->make();
    RecordReader reader = RecordReader::FromBytes(FullStage().Make());
    // The dump walks the file's own bytes, including nested lists, and does not apply the load's
    // upgrades or defaults.
    const DumpResult dump = DumpRecord(*record, reader);
    EXPECT_TRUE(dump.ok) << dump.text;
    for (const char* line :
         {"version = 747\n", "nLevel = 15\n", "nHeroHitBox[0] = 1051\n", "vecResultLine[1] = 0\n",
          "AreaLimit[4].nLeftMargin = 44\n", "vecCharaPalette[1].strName = \"\xE6\x95\xB5\"\n",
          "vecChara[1].vecFlow[0].vecCommand[0].", "vecBlock[1].nGraphic = 3\n",
          "vecBackground[1].strImage = \"bmp\\\\back\\\\sky.bmp\"\n",
          "vecText[1].strText = \"two\"\n", "dwEndMark = 123456789\n"}) {
        EXPECT_NE(dump.text.find(line), std::string::npos) << line;
    }
}

TEST_F(StageRecord, DumperShowsEntryZeroAndOldSettingsAsTheFileHoldsThem) {
    const RecordKind* kind = FindKindForFile("Stage1.stg4");
    ASSERT_NE(kind, nullptr);
    StageFile current = FullStage();
    cEdBlock wall = Wall();
    current.blockPalette[0] = Body(wall);
    StageFile old;
    old.version = 150;
    old.endMark = false;
    // An old file's last result line is 1, which a load for play would zero. The dump shows the
    // stored 1.
    old.lines = {1, 0, 1, 1, 1};
    struct Case {
        const char* what;
        Bytes bytes;
        const char* shown;  // a load for play would change it
    } cases[] = {
        {"entry 0 of a palette", current.Make(), "vecBlockPalette[0].nGraphic = 3\n"},
        {"result lines of an old file", old.Make(), "vecResultLine[4] = 1\n"},
        {"setting an old file lacks", old.Make(), "nHeroHitFlyW = 16 (default)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = kind->make();
        RecordReader reader = RecordReader::FromBytes(c.bytes);
        const DumpResult dump = DumpRecord(*record, reader);
        EXPECT_TRUE(dump.ok) << dump.text;
        // A setting the old file lacks is shown as the record's default, 16, marked as such,
        // rather than the 1039 a load would copy from the stored hit size.
        EXPECT_NE(dump.text.find(c.shown), std::string::npos) << dump.text;
    }
}

}  // namespace
