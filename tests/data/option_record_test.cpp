// The player's options: defaults, the documented file, partial files, the missing file, and
// the clamped readings of values outside the option scene's ranges.
#include "data/player/option_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "database_fixture.h"
#include "support/byte_builder.h"

namespace {

using database_test::DatabaseFixture;

// Builds a version-747 option file that stores the given number of fields, taken in order from
// {13, 0, 2, 3}, then a string list of one entry, "KES". The tests call it with 0 to 4 fields.
ByteBuilder OptionBytes(std::uint32_t fields) {
    ByteBuilder b;
    // The version word comes first, then the field count that tells Load how many of the four
    // values follow.
    b.U32(747).U32(fields);
    const std::int32_t values[4] = {13, 0, 2, 3};
    for (std::uint32_t i = 0; i < fields; ++i) b.I32(values[i]);
    b.U32(1).Str("KES");
    return b;
}

class OptionFile : public DatabaseFixture {};

TEST_F(OptionFile, DefaultsAndTheirDocumentedBytes) {
    OptionData option;
    EXPECT_EQ(option.nPaletteNo, 0);
    EXPECT_EQ(option.bBgmOn, 1);
    EXPECT_EQ(option.nSeVolume, 7);
    EXPECT_EQ(option.nRankingMode, 0);
    EXPECT_EQ(option.strRankingName, "aaa");
    EXPECT_EQ(option.SaveToBytes(),
              ByteBuilder().U32(747).U32(4).I32(0).I32(1).I32(7).I32(0).U32(1).Str("aaa").bytes);
}

// A short count reads only the leading fields, and the rest keep their defaults. With count 2,
// palette 13 and BGM 0 are read while volume stays 7 and mode stays 0. With count 0 all four stay
// at their defaults. The name after the fields is read in every case. Only count 4 is checked for
// a byte-exact round trip, because saving writes four fields, as the defaults test shows.
TEST_F(OptionFile, FieldCountDecidesWhatIsRead) {
    struct Case {
        std::uint32_t fields;
        std::int32_t palette, bgm, volume, mode;
    } cases[] = {{4, 13, 0, 2, 3}, {2, 13, 0, 7, 0}, {0, 0, 1, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        OptionData option;
        RecordReader reader = RecordReader::FromBytes(OptionBytes(c.fields).bytes);
        option.Load(reader);
        EXPECT_FALSE(reader.StoppedEarly());
        EXPECT_EQ(option.nPaletteNo, c.palette);
        EXPECT_EQ(option.bBgmOn, c.bgm);
        EXPECT_EQ(option.nSeVolume, c.volume);
        EXPECT_EQ(option.nRankingMode, c.mode);
        EXPECT_EQ(option.strRankingName, "KES");
        if (c.fields == 4) {
            EXPECT_EQ(option.SaveToBytes(), OptionBytes(4).bytes);
        }
    }
}

// Without a file, LoadOption keeps the defaults, shows no message box and returns no close
// request.
TEST_F(OptionFile, MissingFileKeepsTheDefaultsSilentlyAndSavedOptionsComeBack) {
    LoadOption();
    EXPECT_EQ(Option.nSeVolume, 7);
    EXPECT_EQ(Option.strRankingName, "aaa");
    EXPECT_TRUE(plat::ShownBoxes().empty());
    EXPECT_EQ(PumpCloses(), 0);

    // The directory is made first so that SaveOption has somewhere to write the file.
    std::filesystem::create_directory("user_data");
    Option.nPaletteNo = 5;
    Option.bBgmOn = 0;
    Option.strRankingName = "\x83\x41";  // "ア"
    SaveOption();
    // The size works out to 35 bytes: 8 for the version and count, 16 for the four values, 4 for
    // the string count and 7 for the two-byte name.
    EXPECT_EQ(database_test::ReadText("user_data/Option.dat").size(), 4u + 4 + 16 + 4 + 4 + 3);
    // Going back to defaults before the reload means any changed value can only have come from the
    // file. Volume was never changed, so it reads back as 7.
    Option = OptionData();
    LoadOption();
    EXPECT_EQ(Option.nPaletteNo, 5);
    EXPECT_EQ(Option.bBgmOn, 0);
    EXPECT_EQ(Option.nSeVolume, 7);
    EXPECT_EQ(Option.strRankingName, "\x83\x41");
}

// Load keeps the stored number as it is. SeVolumeStep clamps it to 0..10 and PaletteNumber clamps
// it to 0..23. For example, 11 gives volume 10 but palette 11, and 24 gives palette 23. The int32
// extremes clamp the same way.
TEST_F(OptionFile, ValuesStayAsLoadedAndAreClampedWhereTheySelect) {
    struct Case {
        std::int32_t stored;
        int volume, palette;
    } cases[] = {{-5, 0, 0},   {0, 0, 0},    {7, 7, 7},         {10, 10, 10},       {11, 10, 11},
                 {23, 10, 23}, {24, 10, 23}, {INT32_MIN, 0, 0}, {INT32_MAX, 10, 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The same stored value goes into the first field (palette) and the third (volume).
        auto b = ByteBuilder().U32(747).U32(4).I32(c.stored).I32(1).I32(c.stored).I32(0);
        b.U32(1).Str("a");
        OptionData option;
        RecordReader reader = RecordReader::FromBytes(b.bytes);
        option.Load(reader);
        EXPECT_EQ(option.nSeVolume, c.stored);
        EXPECT_EQ(option.nPaletteNo, c.stored);
        EXPECT_EQ(option.SeVolumeStep(), c.volume);
        EXPECT_EQ(option.PaletteNumber(), c.palette);
    }
}

}  // namespace
