// A close in the long frames of the largest volley the editor allows (127 rows × 50 columns,
// 20 clones each: 133,350 shots) fired in every frame, with the live objects' real budget:
// each frame walks a million shots and more. The close comes as a close signal or as the
// window's close, once the frames have grown long; the game thread, ended by the close in the
// middle of such a frame, stops at its next exit point, and the player closes in order: exit 0,
// the report says why, no thread left running, and the close spends little CPU time (the
// bound is on CPU time: on a machine shared with other builds the wall clock also counts the
// waits for a core). The CPU time of each close is printed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/flows/command_record.h"
#include "data/project/stage_record.h"
#include "platform/os/cp932.h"
#include "player_harness.h"
#include "shell_checks.h"
#include "support/cpu_clock.h"

namespace {

using namespace shell_checks;

constexpr const char* kStage = "data\\stg4\\bench-volley.stg4";
constexpr const char* kStageFile = "data/stg4/bench-volley.stg4_000";
// The frame after which the close comes: by then the shots of the volleys fill the frames.
constexpr int kCloseAfter = 100;
// How far into the frame after it the signal comes, in CPU time: a frame there takes longer.
constexpr long long kIntoTheFrameCpuMs = 300;
// What the close may spend: the frame under way while the close waits for it (200 polls),
// its walk up to the next exit point, and the release of every shot. A fraction of a second on
// a quiet machine; the bound is wide for a loaded one, where memory-bound work costs more CPU.
constexpr long long kCloseCpuMs = 3000LL * testsupport::kSanitizerSlowdown;
// The run up to the close.
constexpr int kRunCpuSeconds = 120 * testsupport::kSanitizerSlowdown;

// The storm fires its volley in every frame: the command takes no time, and its flow starts
// again in the next frame.
bool WriteEveryFrameVolleyStage(const PlayerProject& project) {
    cEdStage stage;
    const std::string path = project.Path(kStageFile);
    if (!stage.LoadFromFile(path)) return false;
    int storms = 0;
    for (auto* list : {&stage.vecCharaPalette, &stage.vecChara}) {
        for (cEdChara& chara : *list) {
            if (chara.strName != "Storm") continue;
            for (cEdFlow& flow : chara.vecFlow)
                for (cEdCommand& cmd : flow.vecCommand)
                    if (cmd.spShot) cmd.nTime = 0;
            ++storms;
        }
    }
    return storms == 2 && stage.SaveToFile(path);
}

struct CloseCase {
    const char* name;
    bool signal;             // SIGTERM, else the window's close (WM_CLOSE after the frame)
    const char* reportLine;  // what the report says of the close, or null
};

const CloseCase kCases[] = {
    {"Signal", true, "Close : SIGTERM (signal 15) asks the program to close"},
    {"WindowClose", false, nullptr},
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class LongFrameClose : public ::testing::TestWithParam<CloseCase> {};

TEST_P(LongFrameClose, EndsInOrderWithinItsBound) {
    const CloseCase& c = GetParam();
    PlayerProject project;
    ASSERT_TRUE(project.Make(kDD32Window));
    ASSERT_TRUE(WriteEveryFrameVolleyStage(project));
    PlayerRun run;
    run.stage = kStage;
    run.capture = {kCloseAfter};
    if (!c.signal) run.quitAfter = kCloseAfter;
    const pid_t child = project.Start(run);
    ASSERT_GT(child, 0);
    // The moment: the frame shown, and then a little CPU time more, so that the signal comes
    // inside the next frame. The window's close is on its way once the frame is shown.
    const std::string frame = project.dir + "/frames/frame_" +
                              std::string(6 - std::to_string(kCloseAfter).size(), '0') +
                              std::to_string(kCloseAfter) + ".png";
    bool ready = false;
    long long cpuAtClose = -1;
    long long cpuAtFrame = -1;
    while (!ready) {
        // A child that ended before the moment is left for Collect to reap.
        siginfo_t ended{};
        if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            ended.si_pid == child)
            break;
        cpuAtClose = ProcessCpuMs(child);
        if (cpuAtFrame < 0 && std::filesystem::exists(frame)) cpuAtFrame = cpuAtClose;
        ready = cpuAtFrame >= 0 && (!c.signal || cpuAtClose >= cpuAtFrame + kIntoTheFrameCpuMs);
        if (!ready && cpuAtClose > kRunCpuSeconds * 1000LL) break;
        if (!ready) usleep(1000);
    }
    if (ready && c.signal) kill(child, SIGTERM);
    const std::uint64_t closeStart = plat::RealMilliseconds();
    const PlayerResult result = project.Collect(child, kRunCpuSeconds);
    ASSERT_TRUE(ready) << "the run never showed frame " << kCloseAfter << "\n" << result.reportLog;
    ASSERT_TRUE(result.ended);
    const long long closeCpu = result.cpuMs - cpuAtClose;
    std::printf("[ close ] %s: %lld ms of CPU time, %llu ms of real time\n", c.name, closeCpu,
                static_cast<unsigned long long>(plat::RealMilliseconds() - closeStart));
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog << result.errorLog;
    ExpectOrderlyClose(result);
    if (c.reportLine) {
        EXPECT_NE(result.reportLog.find(c.reportLine), std::string::npos) << result.reportLog;
    }
    EXPECT_LT(closeCpu, kCloseCpuMs);
    EXPECT_FALSE(PlayerProject::ReadFile(project.Path("user_data/Window.dat")).empty());
}

// How long the every-frame volley takes to reach the memory-error box with the real budget,
// printed in frames and in seconds of CPU time, and that the box's close then ends the player
// in order. Minutes of CPU time: run by hand (--gtest_also_run_disabled_tests).
TEST(LongFrameVolley, DISABLED_ReachesTheMemoryErrorAndCloses) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kDD32Window));
    ASSERT_TRUE(WriteEveryFrameVolleyStage(project));
    PlayerRun run;
    run.stage = kStage;
    run.stateLog = project.dir + "/state.txt";
    const PlayerResult result = project.Run(run, 30 * kRunCpuSeconds);
    ASSERT_TRUE(result.ended);
    std::ifstream states(run.stateLog);
    int frames = 0;
    for (std::string line; std::getline(states, line);) ++frames;
    std::printf("[ memory error ] after %d frames, %lld ms of CPU time, peak %ld MiB\n", frames,
                result.cpuMs, result.peakKiB / 1024);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog << result.errorLog;
    EXPECT_NE(result.boxLog.find(plat::Cp932ToUtf8("メモリが不足しています！")), std::string::npos)
        << result.boxLog;
    EXPECT_NE(result.reportLog.find("Memory : out of memory: the program closes"),
              std::string::npos)
        << result.reportLog;
    ExpectOrderlyClose(result);
}

INSTANTIATE_TEST_SUITE_P(Closes, LongFrameClose, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
