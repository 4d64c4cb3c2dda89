// How fast a stage plays when nothing holds it back: the sample game's busiest stage
// (bench-heavy: eight backgrounds, both block layers full, sixty characters with gauges and
// icons, the status bar and the time limit) played directly, headless, on the virtual clock
// (whose sleeps return at once, so no frame waits for its time), in a child process per run, as the
// end-to-end tests run the player.
//
//   run/CONFIG/N              N frames in the display configuration CONFIG (each one headless
//                             can play), start-up (the sample project is made beforehand) and
//                             close included
//   run_state_log/CONFIG/N    the same with the per-frame state log written (DirectDraw only)
//
//   effect/CONFIG/E/N         with --effects: N frames with an effect started directly once
//                             play runs (E = scr1..scr13: that screen effect, repeating;
//                             blur, lens, rotate: that character effect on 20 characters)
//
// After the runs the frames per wall-clock second are printed: of the whole run, and of the
// frames alone (the difference between the long and the short run, so that start-up and close
// drop out). Run: scripts/bench (or build-DIR/stage_speed); `--stage=NAME` plays another
// stage of the sample game (e.g. --stage=test-shoot); `--effects` adds the effect runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/input.h"
#include "data/database/database.h"
#include "data/database/effect_records.h"
#include "gen/project.h"
#include "platform/os/clock.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"
#include "platform/window/frame.h"
#include "platform/window/presenter.h"
#include "player_child.h"
#include "scene/scene_manager.h"
#include "shell/startup.h"
#include "stage/actors/stage_objects.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "support/display_configs.h"

namespace {

constexpr int kShortRun = 100;
constexpr int kLongRun = 3100;
std::string g_stage = "data\\stg4\\bench-heavy.stg4";

// Each run is measured three times; the runs with the state log in one configuration.
constexpr int kIterations = 3;
const DisplayConfig& kStateLogConfig = kDD32Window;

std::string g_root;  // the sample project, one per configuration below it

std::string ProjectFor(const DisplayConfig& config) {
    return g_root + "/" + config.name;
}

bool MakeProjects() {
    for (const DisplayConfig& config : kDisplayConfigs)
        if (!MakeSampleProject(ProjectFor(config), config.direct3D, config.windowMode, config.bpp))
            return false;
    return true;
}

// The effect of an effect run: a screen-effect kind (1..13), or a character-effect kind
// given to the first kEffectCharas characters; 0 none.
struct EffectRun {
    const char* name = "";
    int screenKind = 0;
    int charaKind = 0;
};
constexpr int kEffectCharas = 20;
constexpr int kEffectShortRun = 100;
constexpr int kEffectLongRun = 1100;

// Every screen-effect and character-effect record n of kind n with the editor's defaults.
void PrepareEffectRecords() {
    EdDatabase.vecScrEffect.resize(kScreenEffectKinds);
    for (int k = 1; k < kScreenEffectKinds; ++k) {
        EdDatabase.vecScrEffect[k].nKind = k;
        for (int i = 0; i < kEffectParamCount; ++i)
            EdDatabase.vecScrEffect[k].anParam[i] = ScreenEffectParamTable[k][i].nDefault;
    }
    EdDatabase.vecCharaEffect.resize(kCharaEffectKinds);
    for (int k = 1; k < kCharaEffectKinds; ++k) {
        EdDatabase.vecCharaEffect[k].nKind = k;
        for (int i = 0; i < kEffectParamCount; ++i)
            EdDatabase.vecCharaEffect[k].anParam[i] = CharaEffectParamTable[k][i].nDefault;
    }
    BuildPostLoadTables();
}

// The scene manager's frame with the run's effect kept running from the first play frame on.
EffectRun g_effect;
int EffectFrame() {
    static bool prepared = false;
    if (!prepared) {
        PrepareEffectRecords();
        prepared = true;
    }
    UpdateMainInput(InputList);
    SceneMgr.PrepareScene(SceneMgr.m_nScene);
    if (cScene* scene = SceneMgr.SceneById(SceneMgr.m_nScene)) scene->Run();
    if (lpGame && lpGame->m_nState == GAMESTATE_PLAY) {
        if (g_effect.screenKind && lpGame->ScreenEffect().nNumber == 0)
            lpGame->ScreenEffect().Start(g_effect.screenKind, 0, 1);
        int n = 0;
        for (cCharaActor& chara : Stage.CharaList) {
            if (!g_effect.charaKind || n++ >= kEffectCharas) break;
            if (chara.m_CharaEffect.nNumber == 0 && !chara.m_bDying)
                chara.m_CharaEffect.Start(g_effect.charaKind, 0, 1);
        }
    }
    PresentFrame();
    return 1;
}

// One run of the player in a child; the wall-clock milliseconds it took, or -1 when it failed.
double RunPlayerFor(const DisplayConfig& config, int frames, bool stateLog,
                    const EffectRun* effect = nullptr) {
    ChildRun run;
    run.project = ProjectFor(config);
    run.commandLine = g_stage;
    run.frames = frames;
    run.desktopBpp = config.windowMode && config.bpp == 16 ? "16" : "32";
    if (stateLog) {
        run.stateLog = run.project + "/state.log";
        std::filesystem::remove(run.stateLog);
    }
    if (effect) {
        run.setUp = [effect] {
            g_effect = *effect;
            SceneMgr.frameFunction = EffectFrame;
        };
    }
    const ChildCost cost = RunPlayerInChild(run);
    return cost.exitCode == 0 ? cost.wallMs : -1;
}

// Mean wall-clock milliseconds of each benchmark, by name.
std::map<std::string, double> g_ms;

std::string Name(const char* kind, const DisplayConfig& config, int frames) {
    return std::string(kind) + "/" + config.name + "/" + std::to_string(frames);
}

void Run(benchmark::State& state, DisplayConfig config, int frames, bool stateLog) {
    double total = 0;
    for (auto _ : state) {
        const double ms = RunPlayerFor(config, frames, stateLog);
        if (ms < 0) {
            state.SkipWithError("the player run failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    const double mean = total / static_cast<double>(state.iterations());
    g_ms[Name(stateLog ? "run_state_log" : "run", config, frames)] = mean;
    state.counters["fps"] = frames * 1000.0 / mean;
}

std::string EffectName(const DisplayConfig& config, const EffectRun& effect, int frames) {
    return std::string("effect/") + config.name + "/" + effect.name + "/" + std::to_string(frames);
}

void RunEffect(benchmark::State& state, DisplayConfig config, EffectRun effect, int frames) {
    double total = 0;
    for (auto _ : state) {
        const double ms = RunPlayerFor(config, frames, false, &effect);
        if (ms < 0) {
            state.SkipWithError("the player run failed");
            return;
        }
        state.SetIterationTime(ms / 1000);
        total += ms;
    }
    const double mean = total / static_cast<double>(state.iterations());
    g_ms[EffectName(config, effect, frames)] = mean;
    state.counters["fps"] = frames * 1000.0 / mean;
}

std::vector<EffectRun> EffectRuns() {
    static const char* const kScreenNames[] = {"",      "scr1",  "scr2",  "scr3", "scr4",
                                               "scr5",  "scr6",  "scr7",  "scr8", "scr9",
                                               "scr10", "scr11", "scr12", "scr13"};
    std::vector<EffectRun> runs;
    for (int k = 1; k < kScreenEffectKinds; ++k) runs.push_back({kScreenNames[k], k, 0});
    runs.push_back({"blur", 0, 16});
    runs.push_back({"lens", 0, 12});
    runs.push_back({"rotate", 0, 7});
    return runs;
}

}  // namespace

int main(int argc, char** argv) {
    // --stage=NAME is ours; the rest go to the benchmark library.
    int kept = 1;
    bool effects = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--effects")
            effects = true;
        else if (arg.rfind("--stage=", 0) == 0)
            g_stage = "data\\stg4\\" + arg.substr(8) + ".stg4";
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    char scratch[] = "/tmp/k4-bench-stage-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    g_root = scratch;
    if (!MakeProjects()) return 1;

    for (const DisplayConfig& config : kDisplayConfigs) {
        for (bool stateLog : {false, true}) {
            if (stateLog && std::string(config.name) != kStateLogConfig.name) continue;
            for (int frames : {kShortRun, kLongRun}) {
                benchmark::RegisterBenchmark(
                    Name(stateLog ? "run_state_log" : "run", config, frames).c_str(), Run, config,
                    frames, stateLog)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(kIterations);
            }
        }
    }
    if (effects) {
        for (const DisplayConfig& config : kDisplayConfigs)
            for (const EffectRun& effect : EffectRuns())
                for (int frames : {kEffectShortRun, kEffectLongRun})
                    benchmark::RegisterBenchmark(EffectName(config, effect, frames).c_str(),
                                                 RunEffect, config, effect, frames)
                        ->UseManualTime()
                        ->Unit(benchmark::kMillisecond)
                        ->Iterations(1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    std::printf("\nframes per wall-clock second (%s, headless, virtual clock)\n", g_stage.c_str());
    for (const DisplayConfig& config : kDisplayConfigs) {
        for (const char* kind : {"run", "run_state_log"}) {
            const auto s = g_ms.find(Name(kind, config, kShortRun));
            const auto l = g_ms.find(Name(kind, config, kLongRun));
            if (s == g_ms.end() || l == g_ms.end()) continue;
            const double whole = kLongRun * 1000.0 / l->second;
            const double play = l->second > s->second
                                    ? (kLongRun - kShortRun) * 1000.0 / (l->second - s->second)
                                    : 0;
            std::printf("  %-13s %-12s whole run %8.0f   frames alone %8.0f\n", kind, config.name,
                        whole, play);
        }
    }
    if (effects) {
        std::printf("\nwith effects, frames alone per wall-clock second\n");
        for (const EffectRun& effect : EffectRuns()) {
            std::printf("  %-7s", effect.name);
            for (const DisplayConfig& config : kDisplayConfigs) {
                const auto s = g_ms.find(EffectName(config, effect, kEffectShortRun));
                const auto l = g_ms.find(EffectName(config, effect, kEffectLongRun));
                double play = 0;
                if (s != g_ms.end() && l != g_ms.end() && l->second > s->second)
                    play = (kEffectLongRun - kEffectShortRun) * 1000.0 / (l->second - s->second);
                std::printf(" %s %6.0f", config.name, play);
            }
            std::printf("\n");
        }
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
