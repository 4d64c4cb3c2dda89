// A display opened headless for the stage's drawing tests (the gfx display fixture), a game
// scene of the test's own and the working stage as reset; closed in the reverse order, the
// standard surfaces a test made released with it.
#pragma once

#include <memory>

#include "data/project/stage_record.h"
#include "gfx/display/display.h"
#include "gfx/display_fixture.h"
#include "gfx/surfaces/surface.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/play/engine_globals.h"
#include "stage/play/game_scene.h"

class StageDisplay : public DisplayFixture {
public:
    ::testing::AssertionResult OpenStage(const DisplayConfig& config) {
        ResetEngineGlobals();
        Prepare();
        if (!Open(config)) return ::testing::AssertionFailure() << config.name << " did not open";
        m_scene = std::make_unique<cGameScene>();
        EdStageWork = cEdStage{};
        return ::testing::AssertionSuccess();
    }
    void CloseStage() {
        m_scene.reset();
        for (int i = 0; i < kStdSurfaceCount; ++i) DDReleaseSurface(&StdSD[i]);
        Close();
        EdStageWork = cEdStage{};
        ResetEngineGlobals();
    }

    std::unique_ptr<cGameScene> m_scene;
};
