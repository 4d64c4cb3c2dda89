// The k4-dump command reads a file as the player does: a regular file of at most the size
// the player reads of its kind. A pipe, a device, a folder or a larger file is refused at
// once with a line that says why and a status of 1; a damaged file says where it stops.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/player/ranking.h"
#include "data/serial/record_limits.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct DumpRun {
    int status;
    std::string out;  // stdout and stderr
};

DumpRun Dump(const std::string& arguments) {
    // Bounded, so that a read that waits for ever fails the test instead of stopping it.
    const std::string command =
        "timeout 60 " + std::string(K4_DUMP) + " " + arguments + " >dump.txt 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in("dump.txt", std::ios::binary);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string(std::istreambuf_iterator<char>(in), {})};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class RecordDumper : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(RecordDumper, RefusesWhatThePlayerWouldNotRead) {
    ASSERT_EQ(mkfifo("pipe.rkg", 0600), 0);
    fs::create_directory("folder.rkg");
    // A sparse file far beyond a ranking's limit, and one a byte beyond it.
    { std::ofstream("huge.rkg"); }
    fs::resize_file("huge.rkg", std::uintmax_t{1536} << 20);
    { std::ofstream("over.rkg"); }
    fs::resize_file("over.rkg", kRankingFileLimit + 1);
    { std::ofstream("over.stg4"); }
    fs::resize_file("over.stg4", kRecordFileLimit + 1);
    struct Case {
        const char* arguments;
        const char* says;  // the refusal; null for a file that is read
    };
    const Case cases[] = {
        {"pipe.rkg", "pipe.rkg: not a regular file"},
        {"/dev/zero --kind=Ranking", "/dev/zero: not a regular file"},
        {"folder.rkg", "folder.rkg: not a regular file"},
        {"missing.rkg", "missing.rkg: No such file or directory"},
        {"huge.rkg", "huge.rkg: 1610612736 bytes, larger than the 1048576 bytes"},
        {"over.rkg", "over.rkg: 1048577 bytes, larger than the 1048576 bytes"},
        {"over.rkg --kind=Stage", nullptr},  // a stage may be that large
        {"over.stg4", "over.stg4: 33554433 bytes, larger than the 33554432 bytes"},
        {"huge.rkg --kind=Replay", "huge.rkg: 1610612736 bytes, larger than the 50331648 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const DumpRun run = Dump(c.arguments);
        if (c.says) {
            EXPECT_EQ(run.status, 1) << run.out;
            EXPECT_EQ(run.out.rfind(std::string("k4-dump: ") + c.says, 0), 0u) << run.out;
            // Refused before a line of the table is printed.
            EXPECT_EQ(run.out.find(" = "), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out.find("k4-dump:"), std::string::npos) << run.out;
            EXPECT_EQ(run.out.rfind("version = 0\n", 0), 0u) << run.out.substr(0, 200);
        }
    }
}

TEST_F(RecordDumper, PrintsAGoodFileAndSaysWhereADamagedOneStops) {
    RankSet set;
    set.m_vecTable.resize(kRankTables);
    const std::vector<std::uint8_t> good = set.SaveToBytes();
    WriteBytes("good.rkg", good);
    DumpRun run = Dump("good.rkg");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.rfind("version = 747\n", 0), 0u) << run.out;

    std::vector<std::uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    WriteBytes("cut.rkg", cut);
    run = Dump("cut.rkg");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("! offset"), std::string::npos) << run.out;
}

}  // namespace
