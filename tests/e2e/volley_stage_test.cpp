// Volleys past the editor's ranges in a whole run: the sample game's volley stage with its
// storm's one volley asking for 4 million shots (127 rows × 32,767 columns), 532 million
// (the same in 128 copies), or 4 million summoned characters; and a summon the repair keeps
// that still makes more characters than the live objects' budget holds (each of them a
// character of 127 clones: 812,800), the budget lowered to 64 MiB through its seam so that
// the run stays short. Each runs within 10 s of CPU time (more in the sanitizer build) and 2 GiB,
// also under a 3 GiB bound on its address space: a repaired volley plays on to the run's last
// frame, one past the budget shows the memory-error box once and closes in order. Nothing aborts.
// Each run's peak is printed.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "data/flows/command_record.h"
#include "data/project/stage_record.h"
#include "platform/os/cp932.h"
#include "player_harness.h"
#include "shell_checks.h"
#include "stage/projectiles/formation.h"
#include "support/cpu_clock.h"
#include "support/sanitizer.h"

namespace {

using namespace shell_checks;

constexpr const char* kStage = "data\\stg4\\bench-volley.stg4";
constexpr const char* kStageFile = "data/stg4/bench-volley.stg4_000";
constexpr int kCmdShotType = 11;
constexpr int kCmdWaitType = 1;
constexpr int kThunder = 3;
constexpr int kAimAtSelf = 2;
// Wide enough for the 127 rows of summons 32 dots apart.
constexpr int kStageBlocks = 140;
constexpr int kFrames = 240;
constexpr const char* kLoweredBudgetMiB = "64";
// The sanitizer build's allocator and checks make the same run several times slower.
constexpr int kCpuSeconds = 10 * testsupport::kSanitizerSlowdown;
constexpr long kPeakLimitKiB = 2L << 20;
// The sanitizer reserves terabytes of address space: no bound there.
constexpr rlim_t kAddressSpace = rlim_t{3} << 30;

struct VolleyCase {
    const char* name;
    int type;          // shot or character summon
    int columns;       // the thunder's columns (the editor's at most 50)
    int clones;        // copies per object (the editor's at most 20)
    int charaClones;   // the clones of the summoned character
    bool memoryError;  // past the budget: the box and the close
};

const VolleyCase kCases[] = {
    {"Shots4Million", kCmdShotType, 32767, 0, 0, false},
    {"Shots532Million", kCmdShotType, 32767, 127, 0, false},
    {"Characters4Million", kCmdSummonChara, 32767, 0, 0, false},
    // 127 × 50 summons of 128 clones each: 812,800 characters.
    {"CharactersPastTheBudget", kCmdSummonChara, 32767, 0, 127, true},
};

// The storm fires one volley, then waits for the rest of the run: the volley as the case
// asks, its shots living a fifth of a second.
void RewriteStorm(cEdChara& storm, const VolleyCase& c, int summoned) {
    for (cEdFlow& flow : storm.vecFlow) {
        for (cEdCommand& cmd : flow.vecCommand) {
            if (!cmd.spShot) continue;
            cmd.nCmdType = static_cast<std::int8_t>(c.type);
            cmd.nTime = 1;
            cEdShot& shot = *cmd.spShot;
            shot.nFormation = kThunder;
            shot.nCount = 127;
            shot.nFormationParam[0] = 0;
            shot.nFormationParam[1] = static_cast<std::int16_t>(c.columns);
            shot.nFormationParam[2] = 0;
            shot.nAimAt = kAimAtSelf;
            shot.nClonesPerCount = static_cast<std::int8_t>(c.clones);
            shot.bLifeLimit = 1;
            shot.nLife = 2;
            shot.nSummonPalette = 1;
            shot.nSummonIndex = static_cast<std::int16_t>(summoned);
        }
        cEdCommand wait;
        wait.nCmdType = kCmdWaitType;
        wait.nTime = 600;
        flow.vecCommand.push_back(wait);
    }
}

bool WriteVolleyStage(const PlayerProject& project, const VolleyCase& c) {
    cEdStage stage;
    const std::string path = project.Path(kStageFile);
    if (!stage.LoadFromFile(path)) return false;
    stage.nWidth = kStageBlocks;
    stage.nExtentX = (kStageBlocks + 20) * 32 - 640;
    // The summoned character: a computer character without flows, of the case's clones.
    cEdChara plain;
    plain.strName = "Plain";
    plain.nGraphic = 2;
    plain.nControl = 1;
    plain.nSide = 1;
    plain.nMaxHp = 1;
    plain.nClones = static_cast<std::int8_t>(c.charaClones);
    const int summoned = static_cast<int>(stage.vecCharaPalette.Size());
    stage.vecCharaPalette.push_back(plain);
    int storms = 0;
    for (auto* list : {&stage.vecCharaPalette, &stage.vecChara}) {
        for (cEdChara& chara : *list) {
            if (chara.strName != "Storm") continue;
            RewriteStorm(chara, c, summoned);
            ++storms;
        }
    }
    return storms == 2 && stage.SaveToFile(path);
}

void PrintTo(const VolleyCase& c, std::ostream* os) {
    *os << c.name;
}

class VolleyRun : public ::testing::TestWithParam<std::tuple<VolleyCase, bool>> {};

TEST_P(VolleyRun, PlaysOnRepairedOrClosesAfterTheMemoryError) {
    const auto& [c, bounded] = GetParam();
    if (bounded && kAddressSanitizer) GTEST_SKIP() << "no address-space bound under ASan";
    PlayerProject project;
    ASSERT_TRUE(project.Make(kDD32Window));
    ASSERT_TRUE(WriteVolleyStage(project, c));
    PlayerRun run;
    run.stage = kStage;
    run.quitAfter = kFrames;
    if (c.memoryError) run.env = {{"K4_OBJECT_BUDGET_MIB", kLoweredBudgetMiB}};
    if (bounded) {
        run.childSetUp = [] {
            const rlimit bound{kAddressSpace, kAddressSpace};
            if (setrlimit(RLIMIT_AS, &bound) != 0) _exit(92);
        };
    }
    const PlayerResult result = project.Run(run, kCpuSeconds);
    std::printf("[ peak ] %s%s: %ld MiB\n", c.name, bounded ? " (bounded)" : "",
                result.peakKiB / 1024);
    ASSERT_TRUE(result.ended) << "more than " << kCpuSeconds << " s of CPU time";
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitCode, 0) << result.reportLog << result.errorLog;
    EXPECT_LT(result.peakKiB, kPeakLimitKiB);
    EXPECT_NE(result.reportLog.find("stage: 2 volleys beyond the editor's ranges"),
              std::string::npos)
        << result.reportLog;
    const std::string memoryError = plat::Cp932ToUtf8("メモリが不足しています！");
    const std::size_t box = result.boxLog.find(memoryError);
    if (c.memoryError) {
        EXPECT_NE(box, std::string::npos) << result.boxLog << result.reportLog;
        // Once: the close is on its way after the first.
        EXPECT_EQ(result.boxLog.find(memoryError, box + 1), std::string::npos) << result.boxLog;
    } else {
        EXPECT_EQ(box, std::string::npos) << result.boxLog;
    }
    ExpectOrderlyClose(result);
    EXPECT_FALSE(PlayerProject::ReadFile(project.Path("user_data/Window.dat")).empty());
}

INSTANTIATE_TEST_SUITE_P(Volleys, VolleyRun,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<VolleyCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Bounded" : "");
                         });

}  // namespace
