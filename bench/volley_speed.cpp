// The largest volley the editor allows, 127 rows × 50 columns in 21 clone passes (133,350 shots)
// every tenth of a second, in three forms (tools/gen/crowd_stages.h):
//   straight  the sample game's "bench-volley" stage: a storm's 落雷 falling from the top of
//             the screen, harming nobody
//   aimed     the same volley with every shot aimed at the hero as it leaves, hitting it
//   homing    every shot steering toward the storm's target, the hero, hitting it
// and the straight form's tenth ("tenth": 127 × 5 × 21; the 50 columns of a row stand on one
// spot, so five of them fly as the fifty do, and the shots are exactly a tenth); each played
// directly, headless, on the virtual clock, in a child process as the end-to-end tests run
// the player (DirectDraw, 32 bits, in a window). The straight volley and its tenth are played
// in turn, `--rounds=N` times (default 3), so that both meet the same load of a busy machine;
// the best of each is then shown, and the whole volley's time per frame as a multiple of its
// tenth's, in wall-clock and in CPU time (linear: 10); then that multiple in each round, whose
// two forms run one after the other on the same processor (the round's, the machine's taken in
// turn: a shared machine's processors differ in speed, and by 1.6 times at a moment), and the
// median of the rounds. `--player=PATH` plays another build of the player (a former commit's)
// in the same rounds, beside this one; the builds take turns at going first.
//
// The "standing" form is the homing volley with shots that do not move: fired every tenth of a
// second, they pile up on the hero's homing list toward the live objects' budget (about 959 MiB
// and not yet at the budget after 200 frames). When a run ends with the memory error's box, it
// shows how long the close took, from the box to the end of the process.
//
// The time per frame: each form is played once for 175 frames with K4_FRAME_TIMES, and the
// wall-clock and CPU time (the player's whole process) from frame 150 to frame 175 of that run,
// over 25, is its cost per frame: start-up, the volley's build-up and the close stay out, and one
// run's noise is all there is. Taking the difference of two whole runs instead (a 200- and a
// 150-frame run) carried both runs' start-up and close, and a ratio of it swung by half from one
// try to the next. A player that writes no frame times (an older build given by --player) is
// still measured that older way; every line says which measure its figures are.
//
// Prints the wall-clock and the CPU time per frame and the child's peak resident memory. Every
// run is bounded: one that spends more than `--limit=S` CPU seconds (default 120), or ten times
// that in real time, is ended and shown as over; one that shows a box (the memory error, when
// the shots pass the live objects' budget) is shown with the box and the run it ended, and no
// cost per frame. Exits 0 when every run ended by itself with exit code 0. `--forms=a,b` plays
// only those forms.
#include <sched.h>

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

#include "data/flows/command_record.h"
#include "data/flows/move_shot_records.h"
#include "gen/crowd_stages.h"
#include "gen/project.h"
#include "gen/sample_records.h"
#include "player_child.h"

namespace {

// The frames measured in one run: after start-up and the volley's build-up, before the close.
constexpr int kFromFrame = 150;
constexpr int kToFrame = 175;
// The older measure's two runs.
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

// The forms played, in order: the three of the generator, the straight form's tenth and the
// standing volley.
std::vector<std::string> Forms() {
    std::vector<std::string> forms(std::begin(gen::kVolleyForms), std::end(gen::kVolleyForms));
    forms.push_back("tenth");
    forms.push_back("standing");
    return forms;
}

bool MakeVolleyProject(const std::string& project) {
    if (!MakeSampleProject(project, 0, 1, 32)) return false;
    // The straight form is the sample's own stage.
    for (const char* form : {"aimed", "homing", "tenth", "standing"}) {
        const std::string name = form;
        const bool tenth = name == "tenth";
        const bool standing = name == "standing";
        cEdStage stage;
        if (!gen::MakeVolleyStage(tenth ? "straight" : (standing ? "homing" : form), kRows,
                                  tenth ? kTenthColumns : kColumns, kClonePasses, &stage))
            return false;
        if (standing) {
            for (cEdCommand& command : stage.vecCharaPalette.back().vecFlow[0].vecCommand) {
                if (!command.spShot) continue;
                command.spShot->nSpeed = 0;
                command.spShot->nSpeedInc = 0;
            }
        }
        if (!gen::WriteExtraStage(project + "/data/stg4/volley-" + form + ".stg4_000", stage))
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

// One frame's line of a K4_FRAME_TIMES file.
struct FrameTime {
    double wallMs = 0;
    double cpuMs = 0;
};

struct FormRun {
    ChildCost cost;
    std::string box;  // the first box the run showed, "" when none
    // Wall-clock ms from the last box logged to the end of the run (-1: no box).
    double afterBoxMs = -1;
    bool frameTimesFile = false;  // the player wrote its frame times
    std::map<int, FrameTime> frameTimes;
};

// The whole lines of a frame-times file (a killed run's last line may have no end).
std::map<int, FrameTime> ReadFrameTimes(const std::string& path) {
    std::map<int, FrameTime> times;
    std::ifstream file(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
        unsigned frame = 0;
        unsigned long long wall = 0, cpu = 0;
        if (std::sscanf(text.c_str() + begin, "frame=%u wall_ns=%llu cpu_ns=%llu", &frame, &wall,
                        &cpu) == 3)
            times[static_cast<int>(frame)] = {wall / 1e6, cpu / 1e6};
    }
    return times;
}

FormRun RunPlayerFor(const std::string& project, const std::string& executable,
                     const std::string& form, int frames, int limitSeconds, int processor,
                     bool frameTimes) {
    ChildRun run;
    run.processor = processor;
    run.project = project;
    run.executable = executable;
    run.commandLine = StagePath(form);
    run.frames = frames;
    run.cpuLimitSeconds = limitSeconds;
    const std::string base = project + "/../" + form + "-" + std::to_string(frames);
    // An empty script: the boxes take their defaults, and are logged.
    run.script = base + ".script";
    std::filesystem::remove(run.script + ".log");
    std::ofstream(run.script, std::ios::binary).flush();
    if (frameTimes) {
        run.frameTimes = base + ".frames";
        std::filesystem::remove(run.frameTimes);
    }
    FormRun result;
    result.cost = RunPlayerInChild(run);
    const auto ended = std::filesystem::file_time_type::clock::now();
    result.box = FirstBox(run.script);
    std::error_code error;
    const auto boxed = std::filesystem::last_write_time(run.script + ".log", error);
    if (!result.box.empty() && !error)
        result.afterBoxMs =
            std::chrono::duration_cast<std::chrono::microseconds>(ended - boxed).count() / 1000.0;
    if (frameTimes && std::filesystem::exists(run.frameTimes)) {
        result.frameTimesFile = true;
        result.frameTimes = ReadFrameTimes(run.frameTimes);
    }
    return result;
}

// How a figure per frame was measured.
enum class Measure { None, FrameTimes, TwoRuns };

std::string MeasureName(Measure measure) {
    switch (measure) {
        case Measure::FrameTimes:
            return "frames " + std::to_string(kFromFrame) + "-" + std::to_string(kToFrame) +
                   " of one run, from its frame times";
        case Measure::TwoRuns:
            return "the difference of a " + std::to_string(kLongRun) + "- and a " +
                   std::to_string(kShortRun) + "-frame run";
        case Measure::None:
            break;
    }
    return "not measured";
}

struct PerFrame {
    double wallMs = -1;
    double cpuMs = -1;
    Measure measure = Measure::None;
};

// The players that wrote no frame times (older builds): they are measured by two runs.
std::set<std::string> g_withoutFrameTimes;

// Says what ended a run early (over its bound, failed, or a box): true when one did, and then
// `ok` tells whether it still ended by itself with exit code 0 (a box does).
bool EndedEarly(const std::string& form, const std::string& executable, int limitSeconds,
                const std::vector<std::pair<int, const FormRun*>>& runs, bool* ok) {
    const std::string stage = StagePath(form);
    *ok = false;
    for (const auto& [frames, run] : runs) {
        if (!run->cost.overLimit) continue;
        std::printf("%s (%s): over the bound of %d CPU seconds a run (%d frames)\n", stage.c_str(),
                    form.c_str(), limitSeconds, frames);
        return true;
    }
    for (const auto& [frames, run] : runs) {
        if (run->cost.cpuMs >= 0) continue;
        std::printf("%s (%s): the player run failed\n", stage.c_str(), form.c_str());
        return true;
    }
    // A box (the memory error of shots past the live objects' budget) ends the stage: the
    // frames after it are not the volley's, and there is no cost per frame to give.
    for (const auto& [frames, run] : runs) {
        if (run->box.empty()) continue;
        std::string codes;
        *ok = true;
        for (const auto& [f, r] : runs) {
            codes += (codes.empty() ? "" : " and ") + std::to_string(r->cost.exitCode);
            *ok = *ok && r->cost.exitCode == 0;
        }
        std::printf(
            "%s (%s%s%s): the stage ended within %d frames with %s, peak memory %.1f MiB, "
            "%.0f ms from the box to the end, exit code%s %s; no cost per frame\n",
            stage.c_str(), form.c_str(), executable.empty() ? "" : ", ", executable.c_str(), frames,
            run->box.c_str(), run->cost.maxRssKb / 1024.0, run->afterBoxMs,
            runs.size() > 1 ? "s" : "", codes.c_str());
        return true;
    }
    return false;
}

// The older measure, for a player without frame times: the difference of a long and a short
// run, so that start-up and close drop out (and the noise of both stays in).
bool PlayFormByTwoRuns(const std::string& project, const std::string& executable,
                       const std::string& form, int limitSeconds, int processor,
                       PerFrame* perFrameOut) {
    const FormRun shortForm =
        RunPlayerFor(project, executable, form, kShortRun, limitSeconds, processor, false);
    const FormRun longForm =
        shortForm.cost.cpuMs < 0
            ? shortForm
            : RunPlayerFor(project, executable, form, kLongRun, limitSeconds, processor, false);
    bool ok = false;
    if (EndedEarly(form, executable, limitSeconds, {{kShortRun, &shortForm}, {kLongRun, &longForm}},
                   &ok))
        return ok;
    const ChildCost& shortRun = shortForm.cost;
    const ChildCost& longRun = longForm.cost;
    perFrameOut->wallMs = (longRun.wallMs - shortRun.wallMs) / (kLongRun - kShortRun);
    perFrameOut->cpuMs = (longRun.cpuMs - shortRun.cpuMs) / (kLongRun - kShortRun);
    perFrameOut->measure = Measure::TwoRuns;
    std::printf(
        "%s (%s%s%s): %.2f ms per frame, %.2f CPU ms per frame (%s: %d frames: %.0f ms, "
        "%d frames: %.0f ms), peak memory %.1f MiB, exit codes %d and %d\n",
        StagePath(form).c_str(), form.c_str(), executable.empty() ? "" : ", ", executable.c_str(),
        perFrameOut->wallMs, perFrameOut->cpuMs, MeasureName(Measure::TwoRuns).c_str(), kLongRun,
        longRun.wallMs, kShortRun, shortRun.wallMs, longRun.maxRssKb / 1024.0, shortRun.exitCode,
        longRun.exitCode);
    return shortRun.exitCode == 0 && longRun.exitCode == 0;
}

// Plays one form with the player `executable` ("" this build); true when its runs ended by
// themselves with exit code 0. Its ms per frame go to `perFrame` when the runs give them: the
// frames from kFromFrame to kToFrame of one run, from the times the player wrote at each
// frame, or, for a player that writes none, the difference of two runs.
bool PlayForm(const std::string& project, const std::string& executable, const std::string& form,
              int limitSeconds, int processor, PerFrame* perFrameOut) {
    if (g_withoutFrameTimes.count(executable))
        return PlayFormByTwoRuns(project, executable, form, limitSeconds, processor, perFrameOut);
    const FormRun run =
        RunPlayerFor(project, executable, form, kToFrame, limitSeconds, processor, true);
    bool ok = false;
    if (EndedEarly(form, executable, limitSeconds, {{kToFrame, &run}}, &ok)) return ok;
    if (!run.frameTimesFile && run.cost.exitCode != 0) {
        std::printf("%s (%s%s%s): the player run failed with exit code %d\n",
                    StagePath(form).c_str(), form.c_str(), executable.empty() ? "" : ", ",
                    executable.c_str(), run.cost.exitCode);
        return false;
    }
    if (!run.frameTimesFile) {
        g_withoutFrameTimes.insert(executable);
        return PlayFormByTwoRuns(project, executable, form, limitSeconds, processor, perFrameOut);
    }
    const std::string stage = StagePath(form);
    const auto from = run.frameTimes.find(kFromFrame);
    const auto to = run.frameTimes.find(kToFrame);
    if (from == run.frameTimes.end() || to == run.frameTimes.end()) {
        std::printf("%s (%s%s%s): the frame times hold no frame %d, exit code %d\n", stage.c_str(),
                    form.c_str(), executable.empty() ? "" : ", ", executable.c_str(),
                    from == run.frameTimes.end() ? kFromFrame : kToFrame, run.cost.exitCode);
        return false;
    }
    constexpr int kFrames = kToFrame - kFromFrame;
    perFrameOut->wallMs = (to->second.wallMs - from->second.wallMs) / kFrames;
    perFrameOut->cpuMs = (to->second.cpuMs - from->second.cpuMs) / kFrames;
    perFrameOut->measure = Measure::FrameTimes;
    std::printf(
        "%s (%s%s%s): %.2f ms per frame, %.2f CPU ms per frame (%s; frames 1 to %d took %.0f "
        "ms, the whole run %.0f ms), peak memory %.1f MiB, exit code %d\n",
        stage.c_str(), form.c_str(), executable.empty() ? "" : ", ", executable.c_str(),
        perFrameOut->wallMs, perFrameOut->cpuMs, MeasureName(Measure::FrameTimes).c_str(),
        kFromFrame, from->second.wallMs - run.frameTimes.begin()->second.wallMs, run.cost.wallMs,
        run.cost.maxRssKb / 1024.0, run.cost.exitCode);
    return run.cost.exitCode == 0;
}

// The smaller of a best so far (-1: none) and a new figure (-1: none).
double Best(double best, double value) {
    if (value < 0) return best;
    return best < 0 || value < best ? value : best;
}

// The processors this process may run on, in order (none when that cannot be asked).
std::vector<int> OurProcessors() {
    std::vector<int> processors;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) processors.push_back(cpu);
    return processors;
}

// The middle value (the mean of the two middle ones for an even count) of a non-empty list.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string OneDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int limitSeconds = 120;
    int rounds = 3;
    std::set<std::string> forms;
    std::vector<std::string> players{""};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--limit=", 0) == 0) {
            limitSeconds = std::max(1, std::atoi(arg.c_str() + 8));
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(arg.c_str() + 9));
        } else if (arg.rfind("--player=", 0) == 0) {
            players.push_back(arg.substr(9));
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
    auto wanted = [&](const std::string& form) { return forms.empty() || forms.count(form); };
    auto name = [](const std::string& player) { return player.empty() ? "this build" : player; };
    // The forms played once.
    for (const std::string& player : players) {
        for (const std::string& form : Forms()) {
            if (form == "straight" || form == "tenth" || !wanted(form)) continue;
            PerFrame perFrame;
            ok = PlayForm(project, player, form, limitSeconds, -1, &perFrame) && ok;
        }
    }
    // The whole straight volley and its tenth, in turn.
    std::map<std::string, std::map<std::string, PerFrame>> best;
    // Each round's wall-clock ratio of the whole to its tenth, played one after the other on
    // the round's processor: the processors of the machine this is measured on are taken in
    // turn, round by round.
    std::map<std::string, std::vector<double>> roundRatios;
    const std::vector<int> processors = OurProcessors();
    for (int round = 0; round < rounds; ++round) {
        const int processor = processors.empty()
                                  ? -1
                                  : processors[static_cast<std::size_t>(round) % processors.size()];
        // Each round starts with the next player: a run is not always the one after the same
        // other's (whose close may still hold the machine), nor always the round's first.
        for (std::size_t turn = 0; turn < players.size(); ++turn) {
            const std::string& player =
                players[(static_cast<std::size_t>(round) + turn) % players.size()];
            std::map<std::string, PerFrame> thisRound;
            for (const char* form : {"straight", "tenth"}) {
                if (!wanted(form)) continue;
                PerFrame perFrame;
                ok = PlayForm(project, player, form, limitSeconds, processor, &perFrame) && ok;
                thisRound[form] = perFrame;
                PerFrame& b = best[player][form];
                b.wallMs = Best(b.wallMs, perFrame.wallMs);
                b.cpuMs = Best(b.cpuMs, perFrame.cpuMs);
                if (perFrame.measure != Measure::None) b.measure = perFrame.measure;
            }
            if (thisRound["straight"].wallMs > 0 && thisRound["tenth"].wallMs > 0)
                roundRatios[player].push_back(thisRound["straight"].wallMs /
                                              thisRound["tenth"].wallMs);
        }
    }
    for (const std::string& player : players) {
        const PerFrame& whole = best[player]["straight"];
        const PerFrame& tenth = best[player]["tenth"];
        if (whole.wallMs <= 0 || tenth.wallMs <= 0 || whole.cpuMs <= 0 || tenth.cpuMs <= 0)
            continue;
        // Both figures are measured alike unless a player's runs differed in that.
        const std::string measures =
            whole.measure == tenth.measure
                ? std::string("each measured over ") + MeasureName(whole.measure)
                : std::string("the whole measured over ") + MeasureName(whole.measure) +
                      ", its tenth over " + MeasureName(tenth.measure);
        std::printf(
            "%s: the whole straight volley costs %.1f times its tenth in wall-clock time "
            "(%.2f against %.2f ms per frame) and %.1f times in CPU time (%.2f against %.2f ms), "
            "the best of %d rounds in turn, %s (linear: 10)\n",
            name(player).c_str(), whole.wallMs / tenth.wallMs, whole.wallMs, tenth.wallMs,
            whole.cpuMs / tenth.cpuMs, whole.cpuMs, tenth.cpuMs, rounds, measures.c_str());
        // The bests above may pair a quiet round of one form with a busy round of the other;
        // the two forms of one round met nearly the same load.
        const std::vector<double>& ratios = roundRatios[player];
        if (ratios.empty()) continue;
        std::string each;
        for (double ratio : ratios) each += (each.empty() ? "" : ", ") + OneDecimal(ratio);
        std::printf(
            "%s: round by round, each on one processor, the whole costs %s times its "
            "tenth in wall-clock time; median %.1f\n",
            name(player).c_str(), each.c_str(), Median(ratios));
    }
    std::filesystem::remove_all(scratch);
    return ok ? 0 : 1;
}
