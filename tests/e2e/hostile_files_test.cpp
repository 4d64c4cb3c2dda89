// Hostile files in place of a project's or a player's own, each made here (a sparse file of
// 1.2 GB takes 4 KB of disk): a tiny bitmap that says 8192 x 8192, System.dat and a stage
// padded to 1.2 GB, story slots, rankings and replays of 64 MB, a named pipe in place of each
// kind of file, and a small stage whose 60 placements inherit large common-palette flows.
// Each runs the player, or the file's reader, in a child process under a 1 GiB cap on its
// memory and a bound on its time: it plays on, or refuses with the player's box or
// report-log line; it is never killed and never runs out of memory. Each run's peak resident
// size is printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/log.h"
#include "data/palette/common_palette.h"
#include "data/palette/palette_inheritance.h"
#include "data/player/game_progress.h"
#include "data/player/ranking.h"
#include "data/player/replay_log.h"
#include "data/player/save_slots.h"
#include "data/project/stage_record.h"
#include "data/serial/record_limits.h"
#include "platform/os/clock.h"
#include "platform/os/cp932.h"
#include "player_harness.h"
#include "stage/files/replay_file.h"
#include "support/byte_builder.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"

namespace {

// The sanitizer reserves terabytes of address space: no cap there.
constexpr bool kMemoryCap = !kAddressSanitizer;
constexpr rlim_t kCapBytes = rlim_t{1} << 30;
constexpr std::uintmax_t kSparseBytes = std::uintmax_t{1200} << 20;
constexpr std::uintmax_t kLargeBytes = std::uintmax_t{64} << 20;
static_assert(kLargeBytes > kReplayFileLimit && kSparseBytes > kRecordFileLimit);
// Direct3D decodes each of the 27 hostile sheets before its texture fails: the run's CPU
// limit (WaitForChild).
constexpr int kSeconds = 100;

// The cap is on the memory the child can make writable (RLIMIT_DATA: its heap, anonymous
// mappings and thread stacks). Its address space also holds reservations that take no memory
// (the allocator's per-thread arenas), whose number varies with the timing of the threads.
void CapMemory() {
    if (!kMemoryCap) return;
    const rlimit cap{kCapBytes, kCapBytes};
    if (setrlimit(RLIMIT_DATA, &cap) != 0) _exit(92);
}

// 1,080 bytes: the headers, a colour table and the end-of-bitmap code of an RLE8 image of
// 8192 x 8192 pixels.
std::vector<std::uint8_t> HugeRle8Bitmap() {
    ByteBuilder b;
    b.U8('B').U8('M').U32(1080).U32(0).U32(14 + 40 + 1024);
    b.U32(40).U32(8192).U32(8192).U16(1).U16(8).U32(1).U32(2).U32(0).U32(0).U32(256).U32(0);
    for (int i = 0; i < 256; ++i) b.U32(static_cast<std::uint32_t>(i * 0x010101));
    b.U8(0).U8(1);
    return b.bytes;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The file keeps its bytes and is padded with zeros (a hole on disk) to the size.
void PadTo(const std::string& path, std::uintmax_t size) {
    std::filesystem::resize_file(path, size);
}

void MakeFifo(const std::string& path) {
    std::filesystem::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// The bitmaps directly in the project's bmp folder.
std::vector<std::string> Sheets(const PlayerProject& project) {
    std::vector<std::string> sheets;
    for (const auto& entry : std::filesystem::directory_iterator(project.Path("bmp"))) {
        if (entry.is_regular_file() && entry.path().extension() == ".bmp")
            sheets.push_back(entry.path().string());
    }
    return sheets;
}

// ---------------------------------------------------------------- the player

struct PlayerCase {
    const char* name;
    DisplayConfig config;
    std::function<void(const PlayerProject&)> plant;
    const char* stage;  // the command line
    // Text of the box the player must show, or null for none: it plays on to the last frame.
    const char* box;
    // 1 when the start-up itself gives up.
    int exitCode = 0;
    // A line the report log must hold, or null.
    const char* logLine = nullptr;
};

constexpr int kFrames = 150;
constexpr const char* kForest = "data\\stg4\\forest-1.stg4";
// The numbered file that command line plays: the latest.
constexpr const char* kLatestForest = "data/stg4/forest-1.stg4_001";

// The forest stage as wide as a stage field allows: the set-up cannot hold its block map.
void HugeStage(const PlayerProject& p) {
    cEdStage stage;
    const std::string path = p.Path(kLatestForest);
    ASSERT_TRUE(stage.LoadFromFile(path));
    stage.nWidth = 1 << 30;
    ASSERT_TRUE(stage.SaveToFile(path));
}

void OneSheet(const PlayerProject& p) {
    WriteBytes(p.Path("bmp/Character1.bmp"), HugeRle8Bitmap());
}
void EverySheet(const PlayerProject& p) {
    for (const std::string& sheet : Sheets(p)) WriteBytes(sheet, HugeRle8Bitmap());
}

std::vector<PlayerCase> PlayerCases() {
    const auto sparse = [](const char* file) {
        return [file](const PlayerProject& p) { PadTo(p.Path(file), kSparseBytes); };
    };
    const auto fifo = [](const char* file) {
        return [file](const PlayerProject& p) { MakeFifo(p.Path(file)); };
    };
    constexpr const char* kTooLarge = "such a file may hold: not read";
    return {
        // One Direct3D texture of 8192 x 8192 fits in the device's memory; the four DirectDraw
        // surfaces of that sheet, or a texture for every sheet, do not: each personality shows
        // its box for the sheet it could not make.
        {"OneHugeSheetD3D32", kD3D32Window, OneSheet, kForest, nullptr},
        {"OneHugeSheetDD32", kDD32Window, OneSheet, kForest, "Character1.bmp の読み込みに失敗！"},
        {"EveryHugeSheetD3D32", kD3D32Window, EverySheet, kForest,
         "テクスチャの作成に失敗しました！"},
        {"EveryHugeSheetDD32", kDD32Window, EverySheet, kForest, "Block.bmp の読み込みに失敗！"},
        {"SparseSystem", kD3D32Window, sparse("data/System.dat"), "",
         "System.dat の読み込みに失敗…", 1, kTooLarge},
        // A stage on the command line that cannot be played ends the start.
        {"SparseStage", kD3D32Window, sparse(kLatestForest), kForest, "が破損しています！", 1},
        {"FifoStage", kD3D32Window, fifo(kLatestForest), kForest, "の読み込みに失敗しました！", 1},
        {"FifoSheet", kD3D32Window, fifo("bmp/Character1.bmp"), kForest,
         "Character1.bmp の読み込みに失敗！"},
        // A sound effect that cannot be read is silent.
        {"FifoSound", kD3D32Window, fifo("se/jump.wav"), kForest, nullptr},
        {"FifoSystem", kD3D32Window, fifo("data/System.dat"), "", "System.dat の読み込みに失敗…",
         1},
        {"FifoHalfMixTable", kDD8Full, fifo("bmp/hbt/hbt00.dat"), kForest,
         "hbt00.dat の読み込みに失敗！", 1},
        // The box is the set-up's for any failed allocation; the log says what failed.
        {"HugeStageWidth", kD3D32Window, HugeStage, kForest,
         "メモリ不足により、ステージの初期設定に失敗しました！", 0, "block map refused"},
    };
}

class HostilePlayerFiles : public ::testing::TestWithParam<PlayerCase> {};

TEST_P(HostilePlayerFiles, PlaysOnOrRefusesWithinTheCap) {
    const PlayerCase& c = GetParam();
    PlayerProject project;
    ASSERT_TRUE(project.Make(c.config));
    c.plant(project);
    PlayerRun run;
    run.stage = c.stage;
    run.quitAfter = kFrames;
    run.childSetUp = CapMemory;
    const PlayerResult result = project.Run(run, kSeconds);
    std::printf("[ peak ] %s: %ld MiB\n", c.name, result.peakKiB / 1024);
    RecordProperty("peak_kib", std::to_string(result.peakKiB));
    ASSERT_TRUE(result.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.errorLog;
    EXPECT_LT(static_cast<rlim_t>(result.peakKiB) * 1024, kCapBytes);
    EXPECT_EQ(result.reportLog.find("std::bad_alloc"), std::string::npos) << result.reportLog;
    if (c.box) {
        EXPECT_NE(result.boxLog.find(plat::Cp932ToUtf8(c.box)), std::string::npos) << result.boxLog;
    } else {
        EXPECT_EQ(result.boxLog, "");
        EXPECT_NE(result.errorLog.find("Out SetStage"), std::string::npos) << "never played";
    }
    if (c.logLine) {
        EXPECT_NE(result.reportLog.find(c.logLine), std::string::npos) << result.reportLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePlayerFiles, ::testing::ValuesIn(PlayerCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the readers

struct CappedRun : ChildEnd {
    std::string problem;    // what the child found wrong
    std::string reportLog;  // Report_Game.txt
};

// Runs `body` in a child process in `dir`, under the cap, with the report log open; the body
// returns "" when the reader did as it must, else what it did instead.
CappedRun RunCapped(const std::string& dir, const std::function<std::string()>& body) {
    CappedRun result;
    const pid_t child = fork();
    if (child < 0) return result;
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(90);
        CapMemory();
        OpenReportLog("Report_Game.txt");
        const std::string problem = body();
        std::ofstream("problem.txt") << problem;
        _exit(problem.empty() ? 0 : 1);
    }
    static_cast<ChildEnd&>(result) = WaitForChild(child, kSeconds);
    result.problem = PlayerProject::ReadFile(dir + "/problem.txt");
    result.reportLog = PlayerProject::ReadFile(dir + "/Report_Game.txt");
    return result;
}

constexpr const char* kSlotFile = "user_data/story/Story01.dat";
constexpr const char* kRankingKey = "forest-1.stg4";
// The story ranking of the key, as a path from the folder of the run.
std::string RankingFile() {
    std::string path;
    MakeRankingPath(path, 0, kRankingKey);
    for (char& c : path) c = c == '\\' ? '/' : c;
    return path;
}
constexpr const char* kReplayFile = "forest_00.rpl4_000";

void WriteSlot(const std::string& dir) {
    GameProgress progress;
    WriteBytes(dir + "/" + kSlotFile, progress.SaveToBytes());
}
void WriteRanking(const std::string& dir) {
    RankSet set;
    WriteBytes(dir + "/" + RankingFile(), set.SaveToBytes());
}
void WriteReplay(const std::string& dir) {
    cEdStage stage;
    WriteBytes(dir + "/" + kReplayFile, stage.SaveToBytes());
}

// The slot is neither loaded nor listed.
std::string SlotRefused() {
    GameProgress progress;
    if (progress.LoadSlot(0)) return "the slot was loaded";
    CheckedVector<SlotSummary> summaries(2);
    ScanSaveSlots(summaries);
    return summaries[0].m_bUsed ? "the slot was listed" : "";
}
std::string RankingRefused() {
    RankSet set;
    return LoadRankingFile(set, 0, kRankingKey) ? "the ranking was loaded" : "";
}
std::string ReplayRefused() {
    ReplayLog log;
    cEdStage running, loaded;
    GameProgress progress;
    std::string why;
    if (LoadReplayFile(log, kReplayFile, running, loaded, progress, &why)) return "replay loaded";
    return why == "the file cannot be read" ? "" : "refused for another reason: " + why;
}

// A stage saved when its 60 placed enemies' common-palette entry had no flows yet; the entry
// now has 15 flows of 4 commands. Every placement takes them all.
constexpr int kPlaced = 60;
constexpr int kFlows = 15;
constexpr int kCommands = 4;
constexpr const char* kInheritingStage = "inheriting.stg4";

void WriteInheritingStage(const std::string& dir) {
    // The common palette of the time: the enemy's entry exists, without flows.
    CheckedVector<cEdBlock> blocks(2);
    CheckedVector<cEdChara> charas(2);
    CheckedVector<cEdItem> items(2);
    PaletteScope scope(PaletteLists{&blocks, &charas, &items}, StagePaletteLists());
    cEdStage stage;
    stage.vecCharaPalette.resize(2);
    for (int i = 0; i < kPlaced; ++i) {
        cEdChara& chara = stage.vecChara.emplace_back();
        chara.nInheritKind = PALETTE_COMMON;
        chara.nInheritIndex = 1;
        chara.vecInherit.Fill(1);
    }
    WriteBytes(dir + "/" + kInheritingStage, stage.SaveToBytes());
}

std::string EveryPlacementInherits() {
    EdCommonPalette.vecChara.resize(2);
    for (int f = 0; f < kFlows; ++f) {
        cEdFlow& flow = EdCommonPalette.vecChara[1].vecFlow.emplace_back();
        flow.strText = std::string(100, 'x');
        for (int i = 0; i < kCommands; ++i) flow.vecCommand.emplace_back().vecParam.resize(32, 1);
    }
    cEdStage stage;
    bool stopped = true;
    if (!stage.LoadFromFile(kInheritingStage, &stopped) || stopped) return "not read whole";
    if (stage.vecChara.Size() != kPlaced) return "placements lost";
    for (const cEdChara& chara : stage.vecChara) {
        if (chara.vecFlow.Size() != kFlows) return "a placement lacks flows";
        for (const cEdFlow& flow : chara.vecFlow)
            if (flow.vecCommand.Size() != kCommands) return "a flow lacks commands";
    }
    return "";
}

struct ReaderCase {
    const char* name;
    std::function<void(const std::string& dir)> plant;
    std::function<std::string()> read;
    // A report-log line the refusal leaves, or null.
    const char* logLine;
};

std::vector<ReaderCase> ReaderCases() {
    const auto large = [](void (*write)(const std::string&), std::string file) {
        return [write, file](const std::string& dir) {
            write(dir);
            PadTo(dir + "/" + file, kLargeBytes);
        };
    };
    const auto fifo = [](std::string file) {
        return [file](const std::string& dir) { MakeFifo(dir + "/" + file); };
    };
    constexpr const char* kTooLarge = "such a file may hold: not read";
    return {
        {"LargeStorySlot", large(WriteSlot, kSlotFile), SlotRefused, kTooLarge},
        {"LargeRanking", large(WriteRanking, RankingFile()), RankingRefused, kTooLarge},
        {"LargeReplay", large(WriteReplay, kReplayFile), ReplayRefused, kTooLarge},
        {"FifoStorySlot", fifo(kSlotFile), SlotRefused, nullptr},
        {"FifoRanking", fifo(RankingFile()), RankingRefused, nullptr},
        {"FifoReplay", fifo(kReplayFile), ReplayRefused, nullptr},
        {"InheritingStage", WriteInheritingStage, EveryPlacementInherits, nullptr},
    };
}

class HostileReaderFiles : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(HostileReaderFiles, RefusesOrReadsWithinTheCap) {
    const ReaderCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directories(dir.path + "/user_data/story");
    c.plant(dir.path);
    const CappedRun run = RunCapped(dir.path, c.read);
    std::printf("[ peak ] %s: %ld MiB\n", c.name, run.peakKiB / 1024);
    RecordProperty("peak_kib", std::to_string(run.peakKiB));
    ASSERT_TRUE(run.ended) << "killed: " << kSeconds << " s of CPU time spent, or stuck";
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, 0) << run.problem;
    EXPECT_LT(static_cast<rlim_t>(run.peakKiB) * 1024, kCapBytes);
    if (c.logLine) {
        EXPECT_NE(run.reportLog.find(c.logLine), std::string::npos) << run.reportLog;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileReaderFiles, ::testing::ValuesIn(ReaderCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
