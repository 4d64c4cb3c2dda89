// Crowds and volleys that are not in the sample game, written at test time by the stage
// writers of the benchmarks (tools/gen/crowd_stages.h), played end to end with the per-frame
// state log: every kind of crowd at a small count and the largest volley's three forms cut
// down, each of whose runs must write the states kept in tests/golden/crowds/. Those states
// were recorded by an older player (commit 1266908, whose per-object steps walk whole lists)
// from the stages as k4-mkproject writes them; a faster walk, index or removal that changes an
// order or a result changes a hash here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gen/crowd_stages.h"
#include "gen/sample_records.h"
#include "player_harness.h"
#include "state_log_run.h"

namespace {

using namespace e2e;

const DisplayConfig& kConfig = kDD32Window;

// Play starts at frame 90; by frame 240 the shots have crossed, the pit's crowd has fallen,
// the crowd at the hero has reached it and the volleys' first shots have come down.
constexpr int kRunFrames = 240;
constexpr int kCrowd = 24;
// A line of play: frame 100.
constexpr std::size_t kPlayLine = 99;
// A drawn layout for the kinds whose places the seed draws.
constexpr std::uint32_t kSeed = 7;
// The volley cut down: 8 rows of 5 columns in 3 passes, every tenth of a second.
constexpr int kVolleyRows = 8;
constexpr int kVolleyColumns = 5;
constexpr int kVolleyPasses = 3;

struct CrowdCase {
    std::string name;  // the stage's file name and its golden file's
    cEdStage stage;
};

std::vector<std::string> CaseNames() {
    std::vector<std::string> names;
    for (const char* kind : gen::kCrowdKinds) names.push_back(kind);
    for (const char* form : gen::kVolleyForms) names.push_back(std::string("volley_") + form);
    return names;
}

CrowdCase MakeCase(const std::string& name) {
    CrowdCase c;
    if (name.rfind("volley_", 0) == 0) {
        c.name = name;
        EXPECT_TRUE(gen::MakeVolleyStage(name.substr(7), kVolleyRows, kVolleyColumns, kVolleyPasses,
                                         &c.stage));
        return c;
    }
    // The even layout for the spread and the pile, a drawn one for the others.
    const bool even = name == "spread" || name == "pile" || name == "spread_block";
    const std::uint32_t seed = even ? 0 : kSeed;
    c.name = gen::CrowdStageName(name, kCrowd, seed);
    EXPECT_TRUE(gen::MakeCrowdStage(name, kCrowd, seed, &c.stage));
    return c;
}

// Frames 1..kRunFrames of a direct play of the case's stage in `project`.
std::vector<StateLine> PlayCase(const PlayerProject& project, const std::string& name) {
    CrowdCase c = MakeCase(name);
    EXPECT_TRUE(gen::WriteExtraStage(project.Path("data/stg4/" + c.name + ".stg4_000"), c.stage));
    PlayerRun run;
    run.stage = "data\\stg4\\" + c.name + ".stg4";
    run.quitAfter = kRunFrames;
    run.stateLog = project.Path(c.name + ".log");
    const PlayerResult result = project.Run(run);
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0) << result.errorLog;
    return ParseStateLog(PlayerProject::ReadFile(run.stateLog), kRunFrames);
}

// One test for all the cases, in one project: the runs are short, and the project's making
// would cost as much as a run again for each.
TEST(CrowdStates, EveryRunWritesTheSameStatesAsItsGoldenFile) {
    PlayerProject project;
    ASSERT_TRUE(project.Make(kConfig));
    for (const std::string& name : CaseNames()) {
        SCOPED_TRACE(name);
        const std::vector<StateLine> lines = PlayCase(project, name);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kRunFrames));
        // The crowd is all there once play has begun (the pit's until its fall), and the
        // states change from frame to frame: the stage runs.
        const StateLine& playing = lines[kPlayLine];
        ASSERT_EQ(playing.state, kStatePlay);
        if (name.rfind("volley_", 0) != 0) {
            EXPECT_EQ(playing.charaCount, kCrowd);
        }
        EXPECT_NE(playing.hash, lines.back().hash);
        if (name == "pit") {
            // The pit's crowd leaves the stage in one tick.
            std::size_t fall = 1;
            while (fall < lines.size() && lines[fall].charaCount == lines[fall - 1].charaCount)
                ++fall;
            ASSERT_LT(fall, lines.size()) << "nobody fell out";
            EXPECT_EQ(lines[fall - 1].charaCount, kCrowd);
            EXPECT_EQ(lines[fall].charaCount, 0);
        }
        ExpectGoldenStates(("crowds/" + name + ".states").c_str(), lines, kRunFrames);
    }
}

}  // namespace
