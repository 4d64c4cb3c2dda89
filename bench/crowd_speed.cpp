// How a play frame's cost grows with the number of characters in the stage. Stages of N
// copies of the sample's ordinary walker (and the hero), written with the record code into
// the sample project and played headless on the virtual clock, in a child process per run:
//
//   spread/N         N walkers spread over a stage 1,400 blocks wide, a few dozen of them
//                    on screen at a time
//   pile/N           N walkers in one pile on the floor of the first screen, all on screen,
//                    all of one group (they do not hurt each other)
//   spread_block/N   the spread stage with 50 of its N characters block characters
//
// Each stage is played for a short and a long run; the frame cost is the difference of their
// CPU times divided by the frames between them, so that load, set-up and close drop out. After the
// runs each kind's frame cost per N is printed, with the ratio of the 4,000 to the 500 figure
// (linear growth gives 8). Run: scripts/bench (or build-DIR/crowd_speed); `--frames=F` sets the
// frames between the short and the long run (default 200), `--max=N` leaves out the larger stages,
// `--repeat=R` plays each run R times and keeps the fastest (default 3: the machine may be
// busy with other work, and the fastest run is the one least disturbed by it); `--keep` keeps
// the project with the stages for a look.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/palette/common_palette.h"
#include "data/palette/palette_inheritance.h"
#include "gen/bmp_writer.h"
#include "gen/project.h"
#include "gen/sample_stages.h"
#include "platform/os/clock.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"
#include "platform/window/frame.h"
#include "platform/window/presenter.h"
#include "player_child.h"
#include "shell/startup.h"

namespace {

constexpr int kCounts[] = {500, 1000, 2000, 4000, 16000};
constexpr const char* kKinds[] = {"spread", "pile", "spread_block"};
// The frames of the short run: the stage caption is over and play has begun by then.
constexpr int kShortRun = 100;
constexpr int kSpreadWidth = 1400;
constexpr int kBlockCharas = 50;
constexpr int kHeroColumn = 2;
// The pile stands on the floor (row 12) this far from the hero, out of its reach.
constexpr int kPileColumn = 15;
constexpr int kFloorRow = 12;

int g_frames = 200;
int g_max = 16000;
int g_repeat = 3;
bool g_keep = false;
std::string g_project;

std::string StageName(const std::string& kind, int n) {
    return "crowd-" + kind + "-" + std::to_string(n);
}

cEdStage MakeCrowdStage(const std::string& kind, int n) {
    const bool pile = kind == "pile";
    cEdStage stage = gen::WalledSampleStage(pile ? 20 : kSpreadWidth, "crowd", 1);
    gen::PlaceSampleChara(stage, gen::kSampleHero, kHeroColumn, kFloorRow);
    cEdChara block = stage.vecCharaPalette[gen::kSampleWalker];
    block.strName = "Block walker";
    block.b32Mode = 1;
    stage.vecCharaPalette.push_back(block);
    const int blockIndex = static_cast<int>(stage.vecCharaPalette.Size()) - 1;
    const int every = kind == "spread_block" ? n / kBlockCharas : 0;
    // The spread: columns from the second screen on, rows 1 to 12 in turn.
    const int first = 22;
    const int columns = kSpreadWidth - 1 - first;
    for (int i = 0; i < n; ++i) {
        const int index = every > 0 && i % every == every / 2 ? blockIndex : gen::kSampleWalker;
        if (pile)
            gen::PlaceSampleChara(stage, index, kPileColumn, kFloorRow);
        else
            gen::PlaceSampleChara(stage, index,
                                  first + static_cast<int>(std::int64_t{i} * columns / n),
                                  1 + i % kFloorRow);
    }
    SetEntryZeroDefaults(
        PaletteLists{&stage.vecBlockPalette, &stage.vecCharaPalette, &stage.vecItemPalette});
    return stage;
}

bool MakeProject() {
    std::string error;
    gen::ProjectOptions options;
    options.data = true;
    if (!gen::MakeProject(g_project, options, &error)) {
        std::fprintf(stderr, "MakeProject: %s\n", error.c_str());
        return false;
    }
    std::ofstream ini(g_project + "/System.ini", std::ios::binary);
    ini << "Direct3D=1\r\nWindowMode=1\r\nBpp=32\r\nVSync=0\r\nShowFps=0\r\nExit\r\n";
    if (!ini) return false;
    for (const char* kind : kKinds)
        for (int n : kCounts) {
            if (n > g_max) continue;
            const std::string path = g_project + "/data/stg4/" + StageName(kind, n) + ".stg4_000";
            if (!gen::WriteFileBytes(path, MakeCrowdStage(kind, n).SaveToBytes())) return false;
        }
    return true;
}

// One run of the player in a child; the CPU milliseconds it took (user and system, its own
// threads all counted), or -1. CPU time rather than wall-clock time, because the machine may be
// busy with other work.
double RunPlayerFor(const std::string& stage, int frames) {
    ChildRun run;
    run.project = g_project;
    run.commandLine = "data\\stg4\\" + stage + ".stg4";
    run.frames = frames;
    return RunPlayerInChild(run).cpuMs;
}

// Milliseconds per play frame, by kind and N.
std::map<std::string, std::map<int, double>> g_frameMs;

void Run(benchmark::State& state, std::string kind, int n) {
    const std::string stage = StageName(kind, n);
    double shortMs = 1e300;
    double longMs = 1e300;
    for (auto _ : state) {
        for (int r = 0; r < g_repeat; ++r) {
            const double s = RunPlayerFor(stage, kShortRun);
            const double l = RunPlayerFor(stage, kShortRun + g_frames);
            if (s < 0 || l < 0) {
                state.SkipWithError("the player run failed");
                return;
            }
            shortMs = std::min(shortMs, s);
            longMs = std::min(longMs, l);
        }
        state.SetIterationTime(longMs / 1000);
    }
    const double perFrame = std::max(0.0, longMs - shortMs) / g_frames;
    g_frameMs[kind][n] = perFrame;
    state.counters["frame_ms"] = perFrame;
}

}  // namespace

int main(int argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--frames=", 0) == 0)
            g_frames = std::max(1, std::atoi(arg.c_str() + 9));
        else if (arg.rfind("--max=", 0) == 0)
            g_max = std::atoi(arg.c_str() + 6);
        else if (arg == "--keep")
            g_keep = true;
        else if (arg.rfind("--repeat=", 0) == 0)
            g_repeat = std::max(1, std::atoi(arg.c_str() + 9));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    char scratch[] = "/tmp/k4-bench-crowd-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    g_project = std::string(scratch) + "/game";
    if (!MakeProject()) return 1;

    for (const char* kind : kKinds)
        for (int n : kCounts) {
            if (n > g_max) continue;
            benchmark::RegisterBenchmark((std::string(kind) + "/" + std::to_string(n)).c_str(), Run,
                                         std::string(kind), n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nCPU ms per play frame (headless, virtual clock, D3D32Window; fastest of %d)\n",
                g_repeat);
    std::printf("  %-13s", "N");
    for (int n : kCounts)
        if (n <= g_max) std::printf(" %9d", n);
    std::printf("   4000/500\n");
    for (const char* kind : kKinds) {
        const auto& row = g_frameMs[kind];
        if (row.empty()) continue;
        std::printf("  %-13s", kind);
        for (int n : kCounts) {
            if (n > g_max) continue;
            const auto it = row.find(n);
            if (it == row.end())
                std::printf(" %9s", "-");
            else
                std::printf(" %9.3f", it->second);
        }
        const auto a = row.find(500);
        const auto b = row.find(4000);
        if (a != row.end() && b != row.end() && a->second > 0)
            std::printf("   %8.1f", b->second / a->second);
        std::printf("\n");
    }
    if (g_keep)
        std::printf("the project is kept in %s\n", g_project.c_str());
    else
        std::filesystem::remove_all(scratch);
    return 0;
}
