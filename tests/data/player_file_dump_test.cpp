// The record dumper on the player's own files: a ranking file as its tables and places, a
// replay file as its stage, input log and progress.
#include <gtest/gtest.h>

#include <string>

#include "data/player/ranking.h"
#include "data/player/replay_file_record.h"
#include "data/serial/record_dump.h"

namespace {

// Appending the newline makes a match end at a line's end, so "m_nValue = 900" cannot match a line
// reading "m_nValue = 9000"; the start of the line is not anchored.
bool Has(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

TEST(PlayerFileDump, ARankingFileShowsEveryTableAndPlace) {
    RankSet set;
    set.m_vecTable[0].Add("ann", 900);
    set.m_vecTable[2].Add("bob", 12345);
    RecordReader reader = RecordReader::FromBytes(set.SaveToBytes());
    RankSet read;
    // The dump is read into a fresh RankSet, so every value it prints comes from the bytes.
    const DumpResult dump = DumpRecord(read, reader);
    ASSERT_TRUE(dump.ok) << dump.text;
    EXPECT_TRUE(Has(dump.text, "version = 747")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "m_vecTable[0].m_bHigherFirst = 1")) << dump.text;
    // Tables 0 and 2 differ in order: table 2 ranks lower values first.
    EXPECT_TRUE(Has(dump.text, "m_vecTable[2].m_bHigherFirst = 0")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "m_vecTable[0].m_vecEntry[0].m_strName = \"ann\"")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "m_vecTable[0].m_vecEntry[0].m_nValue = 900")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "m_vecTable[2].m_vecEntry[0].m_nValue = 12345")) << dump.text;
    // Empty places are dumped too; with five tables of twenty places, table 4's place 19 is the
    // last one.
    EXPECT_TRUE(Has(dump.text, "m_vecTable[4].m_vecEntry[19].m_bValid = 0")) << dump.text;

    // A cut file says where it stopped.
    std::vector<std::uint8_t> cut = set.SaveToBytes();
    // Sixty bytes stop the file well short of its end, so the dump fails and prints a line naming
    // the offset where reading stopped.
    cut.resize(60);
    RecordReader short_reader = RecordReader::FromBytes(cut);
    RankSet partial;
    const DumpResult stopped = DumpRecord(partial, short_reader);
    EXPECT_FALSE(stopped.ok);
    EXPECT_NE(stopped.text.find("! offset "), std::string::npos) << stopped.text;
}

TEST(PlayerFileDump, AReplayFileShowsItsThreeParts) {
    ReplayFileRecord file;
    file.m_Log.m_nSeed = 77;
    // Frames 0 to 2 hold direction 4 and frames 3 and 4 hold 0, with button 1 throughout, so the
    // log keeps direction runs [4 x3, 0 x2] and one button run of 5.
    for (int frame = 0; frame < 5; ++frame) file.m_Log.RecordFrame(frame < 3 ? 4 : 0, 1);
    file.m_Progress.m_nLives = 3;
    file.m_Progress.m_strPlayerName = "me";
    RecordReader reader = RecordReader::FromBytes(file.SaveToBytes());
    ReplayFileRecord read;
    const DumpResult dump = DumpRecord(read, reader);
    ASSERT_TRUE(dump.ok) << dump.text;
    EXPECT_TRUE(Has(dump.text, "log.m_nSeed = 77")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "log.m_vecDirValue[0] = 4")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "log.m_vecDirValue[1] = 0")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "log.m_vecDirRun[0] = 3")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "log.m_vecButtonRun[0] = 5")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "progress.m_nLives = 3")) << dump.text;
    EXPECT_TRUE(Has(dump.text, "progress.m_strPlayerName = \"me\"")) << dump.text;
    EXPECT_NE(dump.text.find("stage."), std::string::npos) << dump.text;

    // An old file (before the progress part) ends after the log.
    RecordReader old = RecordReader::FromBytes(file.SaveToBytes(RecordWriter::ForOldVersion(172)));
    ReplayFileRecord oldRead;
    const DumpResult oldDump = DumpRecord(oldRead, old);
    EXPECT_TRUE(Has(oldDump.text, "log.m_nSeed = 77")) << oldDump.text;
    // No "progress." prefix anywhere means the dumper printed nothing for the missing part.
    EXPECT_EQ(oldDump.text.find("progress."), std::string::npos) << oldDump.text;
}

}  // namespace
