// The window thread's dialog steps, headless: the ranking-name dialog answered by the script
// (what it edits, the three-character limit, the close box, the English label), and the
// replay choosers with the load and save behind them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "base/globals.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "data/player/option_record.h"
#include "data/player/replay_log.h"
#include "data/player/system_ini.h"
#include "data/project/stage_record.h"
#include "gen/project.h"
#include "platform/os/host_path.h"
#include "platform/os/platform_state.h"
#include "platform/seams/script_state.h"
#include "platform/seams/seams.h"
#include "platform/ui/dialog.h"
#include "scene/scene_manager.h"
#include "shell/main_window.h"
#include "shell/name_entry_dialog.h"
#include "shell/shell_globals.h"
#include "shell/window_request_steps.h"
#include "stage/files/replay_file.h"
#include "stage/files/stage_load.h"
#include "stage/play/game_scene.h"
#include "support/temp_dir.h"

namespace {

std::vector<std::uint32_t>& Seen() {
    static std::vector<std::uint32_t> seen;
    return seen;
}

// Each message is recorded; a sound request is stored as 0x10000 plus its wParam, so
// Count(0x10000u + 3) counts only sound requests whose wParam is 3.
plat::LRESULT Proc(plat::HWND, std::uint32_t msg, plat::WPARAM w, plat::LPARAM) {
    Seen().push_back(msg == WM_USER_PLAYSE ? 0x10000u + static_cast<std::uint32_t>(w) : msg);
    return 0;
}

class DialogSteps : public ::testing::Test {
protected:
    // The seams go headless before anything else runs; the window is made the main window so that
    // requests served later have a target for the messages they post.
    void SetUp() override {
        Headless({});
        ResetShellGlobals();
        OpenReportLog("Report.txt");
        Seen().clear();
        window = plat::CreateWindow(Proc);
        plat::SetMainWindow(window);
        hWndMain = window;
        MainWnd.SetGeometry(640, 480, 100, 100, 640, 480, kMainWindowStyle, 0, 0, 0, 0, 0);
    }
    // A case may leave a game scene behind, so it is deleted here before the window and the seams
    // are reset.
    void TearDown() override {
        if (lpGame) {
            delete lpGame;
        }
        plat::DestroyWindow(window);
        plat::ResetScriptState();
        plat::SetSeams(plat::Seams{});
        ResetShellGlobals();
    }
    // Each name in fail is a step the seams make fail, as "file_write" does in the save test; the
    // platform state is reset after the new seams are in place.
    static void Headless(std::set<std::string> fail) {
        plat::Seams seams;
        seams.headless = true;
        seams.failSteps = std::move(fail);
        plat::SetSeams(seams);
        plat::ResetPlatformState();
    }
    // Dispatching hands posted messages to Proc, which is the only way they reach Seen.
    static void Pump() {
        plat::MSG m;
        while (plat::PeekMessage(&m, nullptr, true)) plat::DispatchMessage(&m);
    }
    // The pump runs first, so messages posted by the request just served are counted too.
    static int Count(std::uint32_t what) {
        Pump();
        return static_cast<int>(std::count(Seen().begin(), Seen().end(), what));
    }
    // The sample project as the current folder, forest-1 loaded for play.
    void UseProject() {
        std::string error;
        gen::ProjectOptions options;
        options.data = true;
        ASSERT_TRUE(gen::MakeProject("project", options, &error)) << error;
        // Relative paths, the report log among them, now resolve inside the project, and the path
        // cache is cleared so no host path found in the former folder is reused.
        std::filesystem::current_path("project");
        plat::ClearPathCache();
        OpenReportLog("Report.txt");
        CreateDataFolders();
        ASSERT_EQ(LoadStageForPlay("data\\stg4\\forest-1.stg4", 1, &EdStage), 1);
        Progress.SetStageFile("data\\stg4\\forest-1.stg4_001");
    }

    TempDir dir;
    plat::HWND window = nullptr;
};

TEST_F(DialogSteps, NameDialogEditsTheBoundName) {
    struct Case {
        const char* what;
        int titleChoice;
        bool scene;
        const char* answer;
        int english;
        const char* wantScene;
        const char* wantOption;
        const char* label;
    };
    const Case cases[] = {
        {"typed and confirmed", TITLE_FREE, true, "dialog name ok text=xy", 0, "xy", "aaa",
         "登録名(3文字まで)"},
        // The script is UTF-8; the name comes back in the game's CP932.
        {"double-byte characters count once", TITLE_FREE, true,
         reinterpret_cast<const char*>(u8"dialog name ok text=ゆう太"), 0, "ゆう太", "aaa",
         "登録名(3文字まで)"},
        {"too long: refused", TITLE_FREE, true, "dialog name ok text=abcd", 0, "old", "aaa",
         "登録名(3文字まで)"},
        {"the close box keeps the old name", TITLE_FREE, true, "dialog name close text=qq", 1,
         "old", "aaa", "     Name"},
        {"the options edit the fixed name", TITLE_OPTION, true, "dialog name ok text=opt", 1, "old",
         "opt", "     Name"},
        {"neither: nothing is shown", TITLE_FREE, false, "dialog name ok text=zz", 0, nullptr,
         "aaa", nullptr},
    };
    // The cases share the globals, so each one resets the ranking name, the title choice and the
    // language, and creates or deletes the game scene to match its scene flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Option.strRankingName = "aaa";
        SceneMgr.m_nTitleChoice = c.titleChoice;
        SystemIni.English = c.english;
        if (c.scene && !lpGame) NewGameScene();
        if (!c.scene && lpGame) delete lpGame;
        // The name "old" marks a scene name the dialog left unchanged.
        if (lpGame) lpGame->RankName() = "old";
        plat::LoadScriptText(c.answer, "");
        plat::ClearShownDialogs();
        // The flag is cleared so the check below shows that the step sets it even when no dialog
        // is shown.
        bNameEntryDone = 0;
        ServeNameEntryRequest();
        EXPECT_EQ(bNameEntryDone, 1);
        if (c.wantScene) {
            EXPECT_EQ(lpGame->RankName(), c.wantScene);
        }
        EXPECT_EQ(Option.strRankingName, c.wantOption);
        const auto shown = plat::ShownDialogs();
        // With no game scene and the free title choice, the name is left alone and no dialog
        // appears.
        if (!c.label) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].kind, "name");
        EXPECT_EQ(shown[0].texts.at(IDC_NAME_LABEL), c.label);
    }
}

TEST_F(DialogSteps, ReplaySaveWritesTheChosenLogOrRefusesWithoutClosing) {
    UseProject();
    // CurReplay holds one frame with direction 1 and PrevReplay two frames with direction 2, so a
    // file read back with direction 2 shows that argument 1 saved PrevReplay.
    CurReplay.Clear();
    CurReplay.RecordFrame(1, 0);
    PrevReplay.Clear();
    PrevReplay.RecordFrame(2, 0);
    PrevReplay.RecordFrame(2, 0);

    // A cancel still marks the dialog as done, but with result 0.
    plat::LoadScriptText("dialog save cancel\n", "");
    ServeSaveReplayRequest(0);
    EXPECT_EQ(bFileDialogDone, 1);
    EXPECT_EQ(bFileDialogResult, 0);

    plat::LoadScriptText("dialog save user_data\\rpl4\\prev.rpl4_747\n", "");
    bFileDialogDone = 0;
    ServeSaveReplayRequest(1);
    EXPECT_EQ(bFileDialogDone, 1);
    EXPECT_EQ(bFileDialogResult, 1);
    ReplayLog back;
    GameProgress progress;
    cEdStage running, loaded;
    // Reading the file back needs a stage record and a progress record as well as the log.
    ASSERT_EQ(LoadReplayFile(back, "user_data\\rpl4\\prev.rpl4_747", running, loaded, progress), 1);
    EXPECT_EQ(back.m_vecDirRun[0], 2);

    // A write that fails: the refusal sound and a report line; the play goes on.
    Headless({"file_write"});
    // With file writes made to fail, the chosen name is refused: result 0, no file, one sound
    // request with wParam 3, and no close posted.
    plat::LoadScriptText("dialog save user_data\\rpl4\\bad.rpl4_747\n", "");
    bFileDialogDone = 0;
    ServeSaveReplayRequest(0);
    EXPECT_EQ(bFileDialogDone, 1);
    EXPECT_EQ(bFileDialogResult, 0);
    EXPECT_FALSE(plat::FileExists("user_data\\rpl4\\bad.rpl4_747"));
    EXPECT_EQ(Count(0x10000u + 3), 1);
    EXPECT_EQ(Count(plat::WM_CLOSE), 0);
}

TEST_F(DialogSteps, ReplayLoadTakesAFileOverOrClosesOnADamagedOne) {
    UseProject();
    CurReplay.Clear();
    CurReplay.RecordFrame(4, 1);
    // Seed 99 marks the saved replay, so a successful load can be told from one that left
    // CurReplay cleared.
    CurReplay.m_nSeed = 99;
    ASSERT_EQ(
        SaveReplayFile(CurReplay, "user_data\\rpl4\\good.rpl4_747", EdStageWork, EdStage, Progress),
        1);
    // These bytes are written as a replay file that the loader then refuses.
    ASSERT_TRUE(WriteFileAtomically("user_data\\rpl4\\bad.rpl4_747", {0xeb, 2, 0, 0, 1}));
    CurReplay.Clear();

    plat::LoadScriptText("dialog open cancel\n", "");
    ServeLoadReplayRequest();
    EXPECT_EQ(bFileDialogResult, 0);
    // After a cancel, the cleared CurReplay stays as it was, with seed 0.
    EXPECT_EQ(CurReplay.m_nSeed, 0);

    plat::LoadScriptText("dialog open user_data\\rpl4\\good.rpl4_747\n", "");
    bFileDialogDone = 0;
    ServeLoadReplayRequest();
    EXPECT_EQ(bFileDialogDone, 1);
    EXPECT_EQ(bFileDialogResult, 1);
    EXPECT_EQ(CurReplay.m_nSeed, 99);
    // Loading takes the replay's file name over into EdStageWork.
    EXPECT_NE(EdStageWork.strPath.find("good.rpl4_747"), std::string::npos);
    EXPECT_EQ(Count(plat::WM_CLOSE), 0);

    plat::LoadScriptText("dialog open user_data\\rpl4\\bad.rpl4_747\n", "");
    ServeLoadReplayRequest();
    EXPECT_EQ(bFileDialogResult, 0);
    EXPECT_EQ(CurReplay.m_nSeed, 99);  // nothing taken over
    // A damaged file posts exactly one close, and the report log gives the reason.
    EXPECT_EQ(Count(plat::WM_CLOSE), 1);
    std::ifstream report("Report.txt");
    const std::string text((std::istreambuf_iterator<char>(report)), {});
    EXPECT_NE(text.find("bad.rpl4_747 cannot be played"), std::string::npos) << text;
}

}  // namespace
