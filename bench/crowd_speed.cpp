// How a play frame's cost grows with the number of characters in the stage. Stages of N
// characters of each kind of tools/gen/crowd_stages.h (a spread, piles, block characters and
// their riders, shooters, sword users, a crowd at the hero, two groups apart, touching or
// firing at each other, a crowd that falls out of the stage at once, two armies in facing
// lines whose shots hurt, do no harm or break), written with the record code into the sample
// project and played headless on the virtual clock, in a child process per run.
//
// Each stage is played for a short and a long run; the frame cost is the difference of their
// CPU times divided by the frames between them, so that load, set-up and close drop out (for
// the pit, whose crowd is gone after its fall, the cost of the frames of the fall and the
// removal, spread over the frames between; the short runs of the crossfire and the armies end
// once their first shots have crossed, so that shots meet bodies in every frame measured).
// Every run is bounded: one that spends more than `--limit=S` CPU seconds (default 60), or ten
// times that in real time, is ended and shown as "over", and the larger stages of its kind are
// not played. After the runs each kind's frame cost per N is printed as a table, with the ratio
// of the 4,000 to the 500 figure (linear growth gives 8); a stage whose long run cost no more
// than its short one shows "no figure". Run: scripts/bench (or build-DIR/crowd_speed);
// `--frames=F` sets the frames between the short and the long run (default 200; the touching
// pile and the crossfire play a tenth of them, the armies half), `--max=N` leaves out the
// larger stages, `--kinds=a,b` plays only those kinds, `--repeat=R` plays each run R times and
// keeps the fastest (default 3: the machine may be busy with other work, and the fastest run is
// the one least disturbed by it); `--keep` keeps the project with the stages for a look.
// A second table gives the same costs per character and tick (the frame's cost over N times
// the stage's ticks a frame, its draw included), in CPU nanoseconds. The instructions of the
// same frames, which repeat where milliseconds do not, are counted by
// scripts/frame-instructions: this machine's processor counters are not open to a program.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gen/crowd_stages.h"
#include "gen/project.h"
#include "gen/sample_records.h"
#include "platform/os/clock.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"
#include "platform/window/frame.h"
#include "platform/window/presenter.h"
#include "player_child.h"
#include "shell/startup.h"

namespace {

constexpr int kCounts[] = {500, 1000, 2000, 4000, 16000};
// The frames of the short run: the stage caption is over and play has begun by then (play
// begins at frame 90). The crossfire's first shots reach the other side by frame 180, the
// armies' by frame 110.
constexpr int kShortRun = 100;
constexpr int kCrossfireShortRun = 180;
constexpr int kArmiesShortRun = 120;

int g_frames = 200;
int g_max = 16000;
int g_repeat = 3;
int g_limit = 60;
bool g_keep = false;
std::string g_project;
std::set<std::string> g_kinds;
// The ticks of each kind's play frame (the stage's sub-steps).
std::map<std::string, int> g_ticks;

std::vector<std::string> Kinds() {
    std::vector<std::string> kinds;
    for (const char* kind : gen::kCrowdKinds)
        if (g_kinds.empty() || g_kinds.count(kind)) kinds.push_back(kind);
    return kinds;
}

bool IsArmies(const std::string& kind) {
    return kind == "hurting" || kind == "harmless" || kind == "breakable";
}

// The kinds whose cost grows faster than their bodies' count play a tenth of the frames, and
// the armies, whose every hit is heard, half of them, so that a stage of them gets as far as
// it can within the bound (the armies' cheaper forms still cost more over their frames than
// the runs vary).
int FramesOf(const std::string& kind) {
    if (kind == "touching" || kind == "crossfire") return std::max(1, g_frames / 10);
    return IsArmies(kind) ? std::max(1, g_frames / 2) : g_frames;
}

int ShortRunOf(const std::string& kind) {
    if (kind == "crossfire") return kCrossfireShortRun;
    return IsArmies(kind) ? kArmiesShortRun : kShortRun;
}

bool MakeProject() {
    if (!MakeSampleProject(g_project, 1, 1, 32)) return false;
    for (const std::string& kind : Kinds())
        for (int n : kCounts) {
            if (n > g_max) continue;
            cEdStage stage;
            if (!gen::MakeCrowdStage(kind, n, 0, &stage)) return false;
            g_ticks[kind] = stage.speed.nSubSteps;
            const std::string path =
                g_project + "/data/stg4/" + gen::CrowdStageName(kind, n) + ".stg4_000";
            if (!gen::WriteExtraStage(path, stage)) return false;
        }
    return true;
}

// One run of the player in a child: the CPU milliseconds it took (user and system, its own
// threads all counted). CPU time rather than wall-clock time, because the machine may be busy
// with other work.
ChildCost RunPlayerFor(const std::string& stage, int frames) {
    ChildRun run;
    run.project = g_project;
    run.commandLine = "data\\stg4\\" + stage + ".stg4";
    run.frames = frames;
    run.cpuLimitSeconds = g_limit;
    return RunPlayerInChild(run);
}

// Milliseconds per play frame, by kind and N; a negative value for a run over its bound.
constexpr double kOver = -1;
// A long run that cost no more CPU than the short one: the runs' own variation outweighed the
// frames between them, and no cost per frame can be told.
constexpr double kNoFigure = -2;
std::map<std::string, std::map<int, double>> g_frameMs;
// The runs (KIND/N) whose player exited with an error after its frames.
std::set<std::string> g_failedExit;

void Run(benchmark::State& state, std::string kind, int n) {
    // A kind that went over its bound at a smaller N goes over at this one too.
    for (const auto& [smaller, ms] : g_frameMs[kind])
        if (smaller < n && ms == kOver) {
            state.SkipWithError("a smaller stage of this kind was over the bound");
            return;
        }
    const std::string stage = gen::CrowdStageName(kind, n);
    const int frames = FramesOf(kind);
    double shortMs = 1e300;
    double longMs = 1e300;
    for (auto _ : state) {
        for (int r = 0; r < g_repeat; ++r) {
            const ChildCost s = RunPlayerFor(stage, ShortRunOf(kind));
            const ChildCost l = s.cpuMs < 0 ? s : RunPlayerFor(stage, ShortRunOf(kind) + frames);
            if (s.overLimit || l.overLimit) {
                g_frameMs[kind][n] = kOver;
                state.SkipWithError("over the bound");
                return;
            }
            if (s.cpuMs < 0 || l.cpuMs < 0) {
                state.SkipWithError("the player run failed");
                return;
            }
            // The player ran its frames but failed on its way out (a thread that did not end
            // in time after a long frame): the cost stands, marked.
            if (s.exitCode != 0 || l.exitCode != 0)
                g_failedExit.insert(kind + "/" + std::to_string(n));
            shortMs = std::min(shortMs, s.cpuMs);
            longMs = std::min(longMs, l.cpuMs);
        }
        state.SetIterationTime(longMs / 1000);
    }
    if (longMs <= shortMs) {
        g_frameMs[kind][n] = kNoFigure;
        state.SkipWithError("the long run cost no more than the short one");
        return;
    }
    const double perFrame = (longMs - shortMs) / frames;
    g_frameMs[kind][n] = perFrame;
    state.counters["frame_ms"] = perFrame;
}

// One row a kind, one column an N: each figure `scale(kind, n)` times the frame's milliseconds,
// printed with `format`.
template <class Scale>
void PrintTable(const char* format, Scale scale) {
    std::printf("| kind |");
    for (int n : kCounts)
        if (n <= g_max) std::printf(" %d |", n);
    std::printf(" 4000/500 |\n|---|");
    for (int n : kCounts)
        if (n <= g_max) std::printf("---|");
    std::printf("---|\n");
    for (const std::string& kind : Kinds()) {
        const auto& row = g_frameMs[kind];
        std::printf("| %s |", kind.c_str());
        for (int n : kCounts) {
            if (n > g_max) continue;
            const auto it = row.find(n);
            if (it == row.end()) {
                std::printf(" - |");
            } else if (it->second == kOver) {
                std::printf(" over |");
            } else if (it->second == kNoFigure) {
                std::printf(" no figure |");
            } else {
                std::printf(" ");
                std::printf(format, it->second * scale(kind, n));
                std::printf("%s |", g_failedExit.count(kind + "/" + std::to_string(n)) ? " (!)" : "");
            }
        }
        const auto a = row.find(500);
        const auto b = row.find(4000);
        if (a != row.end() && b != row.end() && a->second > 0 && b->second > 0)
            std::printf(" %.1f |\n", b->second / a->second);
        else
            std::printf(" - |\n");
    }
}

void PrintTables() {
    std::printf(
        "\nCPU ms per play frame (headless, virtual clock, D3D32Window; fastest of %d; over: "
        "past %d CPU seconds; no figure: the long run cost no more than the short one; (!): the "
        "player exited with an error after its frames)\n\n",
        g_repeat, g_limit);
    PrintTable("%.3f", [](const std::string&, int) { return 1.0; });
    std::printf("\nCPU ns per character and tick (the same frames over N times the ticks of a "
                "frame, the draw included)\n\n");
    PrintTable("%.0f", [](const std::string& kind, int n) {
        const int ticks = std::max(1, g_ticks[kind]);
        return 1e6 / (static_cast<double>(n) * ticks);
    });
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
        else if (arg.rfind("--limit=", 0) == 0)
            g_limit = std::max(1, std::atoi(arg.c_str() + 8));
        else if (arg.rfind("--kinds=", 0) == 0) {
            std::stringstream list(arg.substr(8));
            for (std::string kind; std::getline(list, kind, ',');) g_kinds.insert(kind);
        } else if (arg == "--keep")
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

    for (const std::string& kind : Kinds())
        for (int n : kCounts) {
            if (n > g_max) continue;
            benchmark::RegisterBenchmark((kind + "/" + std::to_string(n)).c_str(), Run, kind, n)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintTables();
    if (g_keep)
        std::printf("the project is kept in %s\n", g_project.c_str());
    else
        std::filesystem::remove_all(scratch);
    return 0;
}
