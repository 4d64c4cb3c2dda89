// The largest volley the editor allows, 127 rows × 50 columns in 21 clone passes (133,350 shots)
// every tenth of a second, in three forms (tools/gen/crowd_stages.h):
//   straight  the sample game's "bench-volley" stage: a storm's 落雷 falling from the top of
//             the screen, harming nobody
//   aimed     the same volley with every shot aimed at the hero as it leaves, hitting it
//   homing    every shot steering toward the storm's target, the hero, hitting it
// and the straight form's tenth ("tenth": 127 × 5 × 21; the 50 columns of a row stand on one
// spot, so five of them fly as the fifty do, and the shots are exactly a tenth), after which
// the CPU time per frame of the whole straight volley is shown as a multiple of its tenth's;
// each played directly, headless, on the virtual clock, in a child process as the end-to-end
// tests run the player (DirectDraw, 32 bits, in a window). Prints the wall-clock and the CPU
// time per frame (the difference of a long and a short run, so that start-up and close drop
// out) and the child's peak resident memory. Every run is bounded: one that spends more than
// `--limit=S` CPU seconds (default 120), or ten times that in real time, is ended and shown
// as over; one that shows a box (the memory error, when the shots pass the live objects'
// budget) is shown with the box and the run it ended, and no cost per frame. Exits
// 0 when every run ended by itself with exit code 0. `--forms=a,b` plays only those forms.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gen/crowd_stages.h"
#include "gen/project.h"
#include "gen/sample_records.h"
#include "player_child.h"

namespace {

constexpr int kShortRun = 150;
constexpr int kLongRun = 200;
constexpr int kRows = 127;
constexpr int kColumns = 50;
constexpr int kClonePasses = 21;
constexpr int kTenthColumns = kColumns / 10;

std::string StagePath(const std::string& form) {
    return form == "straight" ? "data\\stg4\\bench-volley.stg4"
                              : "data\\stg4\\volley-" + form + ".stg4";
}

// The forms played, in order: the three of the generator, then the straight form's tenth.
std::vector<std::string> Forms() {
    std::vector<std::string> forms(std::begin(gen::kVolleyForms), std::end(gen::kVolleyForms));
    forms.push_back("tenth");
    return forms;
}

bool MakeVolleyProject(const std::string& project) {
    if (!MakeSampleProject(project, 0, 1, 32)) return false;
    // The straight form is the sample's own stage.
    for (const char* form : {"aimed", "homing", "tenth"}) {
        const bool tenth = std::string(form) == "tenth";
        cEdStage stage;
        if (!gen::MakeVolleyStage(tenth ? "straight" : form, kRows,
                                  tenth ? kTenthColumns : kColumns, kClonePasses, &stage) ||
            !gen::WriteExtraStage(project + "/data/stg4/volley-" + form + ".stg4_000", stage))
            return false;
    }
    return true;
}

// The first box a run showed, from the box log of its (empty) script; "" when none.
std::string FirstBox(const std::string& script) {
    std::ifstream log(script + ".log");
    for (std::string line; std::getline(log, line);)
        if (line.rfind("box", 0) == 0) return line;
    return "";
}

struct FormRun {
    ChildCost cost;
    std::string box;  // the first box the run showed, "" when none
};

FormRun RunPlayerFor(const std::string& project, const std::string& form, int frames,
                     int limitSeconds) {
    ChildRun run;
    run.project = project;
    run.commandLine = StagePath(form);
    run.frames = frames;
    run.cpuLimitSeconds = limitSeconds;
    const std::string base = project + "/../" + form + "-" + std::to_string(frames);
    // An empty script: the boxes take their defaults, and are logged.
    run.script = base + ".script";
    std::filesystem::remove(run.script + ".log");
    std::ofstream(run.script, std::ios::binary).flush();
    FormRun result;
    result.cost = RunPlayerInChild(run);
    result.box = FirstBox(run.script);
    return result;
}

// Plays one form; true when both runs ended by themselves with exit code 0. Its CPU ms per frame
// goes to `cpuPerFrame` when the runs give one.
bool PlayForm(const std::string& project, const std::string& form, int limitSeconds,
              double* cpuPerFrame) {
    const FormRun shortForm = RunPlayerFor(project, form, kShortRun, limitSeconds);
    const FormRun longForm =
        shortForm.cost.cpuMs < 0 ? shortForm : RunPlayerFor(project, form, kLongRun, limitSeconds);
    const ChildCost& shortRun = shortForm.cost;
    const ChildCost& longRun = longForm.cost;
    const std::string stage = StagePath(form);
    if (shortRun.overLimit || longRun.overLimit) {
        std::printf("%s (%s): over the bound of %d CPU seconds a run (%d frames)\n", stage.c_str(),
                    form.c_str(), limitSeconds, shortRun.overLimit ? kShortRun : kLongRun);
        return false;
    }
    if (shortRun.cpuMs < 0 || longRun.cpuMs < 0) {
        std::printf("%s (%s): the player run failed\n", stage.c_str(), form.c_str());
        return false;
    }
    // A box (the memory error of shots past the live objects' budget) ends the stage: the
    // frames after it are not the volley's, and there is no cost per frame to give.
    if (!shortForm.box.empty() || !longForm.box.empty()) {
        const FormRun& boxed = shortForm.box.empty() ? longForm : shortForm;
        std::printf("%s (%s): the stage ended within %d frames with %s, peak memory %.1f MiB, "
                    "exit codes %d and %d; no cost per frame\n",
                    stage.c_str(), form.c_str(), shortForm.box.empty() ? kLongRun : kShortRun,
                    boxed.box.c_str(), boxed.cost.maxRssKb / 1024.0, shortRun.exitCode,
                    longRun.exitCode);
        return shortRun.exitCode == 0 && longRun.exitCode == 0;
    }
    const double perFrame = (longRun.wallMs - shortRun.wallMs) / (kLongRun - kShortRun);
    *cpuPerFrame = (longRun.cpuMs - shortRun.cpuMs) / (kLongRun - kShortRun);
    std::printf(
        "%s (%s): %.2f ms per frame, %.2f CPU ms per frame (%d frames: %.0f ms, %d frames: "
        "%.0f ms), peak memory %.1f MiB, exit codes %d and %d\n",
        stage.c_str(), form.c_str(), perFrame, *cpuPerFrame, kLongRun, longRun.wallMs, kShortRun,
        shortRun.wallMs, longRun.maxRssKb / 1024.0, shortRun.exitCode, longRun.exitCode);
    return shortRun.exitCode == 0 && longRun.exitCode == 0;
}

}  // namespace

int main(int argc, char** argv) {
    int limitSeconds = 120;
    std::set<std::string> forms;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--limit=", 0) == 0) {
            limitSeconds = std::max(1, std::atoi(arg.c_str() + 8));
        } else if (arg.rfind("--forms=", 0) == 0) {
            std::stringstream list(arg.substr(8));
            for (std::string form; std::getline(list, form, ',');) forms.insert(form);
        }
        // The benchmark library's options, which scripts/bench passes to every program, are
        // not ours: they are let be.
    }
    char scratch[] = "/tmp/k4-bench-volley-XXXXXX";
    if (!mkdtemp(scratch)) return 1;
    const std::string project = std::string(scratch) + "/project";
    if (!MakeVolleyProject(project)) return 1;
    bool ok = true;
    std::map<std::string, double> cpu;
    for (const std::string& form : Forms()) {
        if (!forms.empty() && !forms.count(form)) continue;
        double perFrame = -1;
        ok = PlayForm(project, form, limitSeconds, &perFrame) && ok;
        if (perFrame > 0) cpu[form] = perFrame;
    }
    if (cpu.count("straight") && cpu.count("tenth"))
        std::printf("the whole straight volley costs %.1f times its tenth in CPU time "
                    "(linear: 10)\n",
                    cpu["straight"] / cpu["tenth"]);
    std::filesystem::remove_all(scratch);
    return ok ? 0 : 1;
}
