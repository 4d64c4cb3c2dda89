// Every kind of piece that waits for a person in a real window, each brought up in a whole
// run of the player: a message box before the game's window (the first-start and restart
// questions) and over it (an error box), the start dialog, the ranking-name dialog, the open
// chooser, and the save chooser with its question before it replaces a file.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/real_shell_fixture.h"
#include "e2e/x_input.h"
#include "player_harness.h"
#include "shell_checks.h"

namespace real_pieces {

using namespace shell_checks;

inline const DisplayConfig& kConfig = kDD32Window;

struct ModalCase {
    const char* name;
    const char* logged;  // how the script's log records the piece and its answer (CP932)
    DisplayConfig config;
    std::string stage;                // the command line
    std::vector<std::string> script;  // the keys that open the piece, for one the game opens
    bool noData = false;              // data\ missing: the first-start question
    bool runningCopy = false;         // another copy runs: the restart question
    bool damagedStage = false;        // the direct play's stage lacks its end mark: an error box
    bool windowFirst = false;         // the game's window shows before the piece
    // The save chooser is answered with an existing file's name: the piece is the question
    // whether to replace it.
    bool replaceQuestion = false;
};

// Title -> options (down five times, confirm) -> the ranking name (down four times, confirm).
inline std::vector<std::string> NameItemKeys() {
    std::vector<std::string> script;
    for (int f : {20, 24, 28, 32, 36, 70, 74, 78, 82}) {
        script.push_back(Key(f, 0x28, true));
        script.push_back(Key(f + 2, 0x28, false));
    }
    for (int f : {40, 86}) {
        script.push_back(Key(f, 0x5A, true));
        script.push_back(Key(f + 2, 0x5A, false));
    }
    return script;
}

// Direct3D=2: the start dialog asks for the drawing mode.
constexpr DisplayConfig kAskDrawingMode{"Ask", "Ask", 2, 1, 32};

inline const ModalCase kModalCases[] = {
    {"FirstStartQuestion",
     "デフォルトデータ作成の確認\" \"データが存在しません！デフォルトデータを作成しますか？\\n\" "
     "-> no",
     kConfig,
     "",
     {},
     true},
    {"RestartQuestion", "\"二重起動\" \"既に起動しています。", kConfig, "", {}, false, true},
    {"StartDialog", "dialog start ", kAskDrawingMode, "", {}},
    {"ErrorBox",
     "が破損しています！\" -> ok",
     kConfig,
     "data\\stg4\\test-play.stg4",
     {},
     false,
     false,
     true,
     true},
    {"RankingNameDialog", "dialog name ", kConfig, "", NameItemKeys(), false, false, false, true},
    {"FileChooser", "dialog open -> cancel", kConfig, "", TitleFreeItemKeys(), false, false, false,
     true},
    // F1 in play saves the attempt's replay.
    {"ReplaceQuestion",
     "dialog save -> cancel",
     kConfig,
     "data\\stg4\\test-replay.stg4",
     {Key(100, 0x70, true), Key(101, 0x70, false)},
     false,
     false,
     false,
     true,
     true},
};

inline void PrintTo(const ModalCase& c, std::ostream* os) {
    *os << c.name;
}

class RealPiece : public real_shell::RealShell, public ::testing::WithParamInterface<ModalCase> {
protected:
    // Starts the player and brings the piece up; `atChooser` sees the save chooser before
    // the existing name is typed into it. Check HasFatalFailure() after.
    void OpenPiece(const std::function<void(unsigned long chooser)>& atChooser = {}) {
        const ModalCase& c = GetParam();
        ASSERT_TRUE(project.Make(c.config));
        if (c.noData) std::filesystem::remove_all(project.Path("data"));
        if (c.damagedStage) {
            const std::string file = project.Path("data/stg4/test-play.stg4_000");
            std::string bytes = PlayerProject::ReadFile(file);
            ASSERT_FALSE(bytes.empty());
            bytes.back() = static_cast<char>(bytes.back() ^ 0xFF);
            WriteFile(file, bytes);
        }
        if (c.runningCopy) {
            // The running copy, headless, holds the one-copy lock once it shows frames.
            PlayerRun running;
            running.capture = {5};
            first_ = project.Start(running, "first.txt");
            ASSERT_GT(first_, 0);
            ASSERT_TRUE(WaitFor([&] { return FrameCaptured(5); }, real_shell::kStartMs));
        }
        PlayerRun run;
        run.stage = c.stage;
        run.script = c.script;
        Start(run);
        // The game's window has the focus, so that its frames run up to the piece.
        game_ = c.windowFirst ? GameWindow() : 0;
        ASSERT_TRUE(!c.windowFirst || game_ != 0) << "no window";
        const std::size_t windows = c.windowFirst ? 2 : 1;
        ASSERT_TRUE(WaitFor([&] { return xinput::WindowsOfProcess(pid_).size() >= windows; },
                            real_shell::kStartMs))
            << "the box or dialog never showed";
        if (c.replaceQuestion) {
            WriteFile(Replaced(), "old");
            const unsigned long chooser = OtherWindow(game_);
            ASSERT_NE(chooser, 0u);
            if (atChooser) atChooser(chooser);
            // The person types the existing file's name over the proposed one.
            xinput::Focus(chooser);
            ASSERT_TRUE(WaitFor([&] { return xinput::HasFocus(chooser); }))
                << "the chooser never took the keyboard";
            xinput::Tap("a", true);
            xinput::Type("old.rpl4_747");
            xinput::Tap("Return");
            ASSERT_TRUE(WaitFor([&] { return xinput::WindowsOfProcess(pid_).size() >= 3; }))
                << "the question never showed";
        }
    }
    // The file the replace question is about.
    std::string Replaced() const { return project.Path("user_data/rpl4/old.rpl4_747"); }
    // The piece's window: the player's top window but the game's.
    unsigned long PieceWindow() const {
        const std::vector<unsigned long> windows = xinput::WindowsOfProcess(pid_);
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (*it != game_) return *it;
        return 0;
    }

    pid_t first_ = -1;        // the running copy of the restart question
    unsigned long game_ = 0;  // the game's window, when it shows before the piece
};

}  // namespace real_pieces
