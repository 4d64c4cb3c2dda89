#include "shell/win_main.h"

#include <atomic>

#include "base/globals.h"
#include "base/log.h"
#include "base/message_box.h"
#include "base/paths.h"
#include "base/thread.h"
#include "data/player/system_ini.h"
#include "platform/os/clock.h"
#include "platform/os/close_signals.h"
#include "platform/os/instance_lock.h"
#include "platform/os/messages.h"
#include "platform/seams/scripted_input.h"
#include "platform/ui/message_box.h"
#include "platform/window/desktop.h"
#include "platform/window/display_loss.h"
#include "platform/window/display_window.h"
#include "shell/game_loop.h"
#include "shell/leftover_temps.h"
#include "shell/main_window.h"
#include "shell/start_dialog.h"
#include "shell/startup.h"
#include "shell/system_info.h"

namespace {

constexpr int kShowEditorLaunch = 5;
// How long a second start waits for the copy it ended to release the lock. The wait ends at the
// release; a killed copy releases it as its process ends, which a quiet machine does within a
// few milliseconds but a loaded one may take seconds over, so the bound is generous: only a copy
// that never ends is waited for this long.
constexpr int kHolderEndWaitMs = 10000;

// The exit code of a run whose display was lost: a failure, as with any program whose
// display goes away, and never the 0 of a close somebody asked for.
constexpr int kDisplayLostExitCode = 1;

// True from the start of the game thread until its body has left (returned or unwound):
// while it is true the thread may still touch the scenes and the display.
std::atomic<bool> gameThreadInside{false};
// True once what start-up made is being released: it is released once.
std::atomic<bool> finishing{false};

unsigned GameThreadBody(void* argument) {
    struct Leaving {
        ~Leaving() { gameThreadInside = false; }
    } leaving;
    return GameLoop(argument);
}

// The lock is held for the whole process: a second copy finds it until this one has ended.
plat::InstanceLock& Lock() {
    static plat::InstanceLock* lock = new plat::InstanceLock;
    return *lock;
}

enum class Second { Run, Leave, Fail };

// One running copy. A second start asks whether to end the running one; Yes ends it (its
// saves are written whole, so a kill loses nothing) and takes its lock. Only a copy of this
// player is ended: when the file's holder is another program, start-up goes on as it does
// when no window of the player is found. A lock that cannot be taken at all is reported and
// the start goes on.
Second CheckSingleInstance() {
    plat::InstanceLock& lock = Lock();
    if (lock.Acquire()) return Second::Run;
    if (!lock.Usable()) {
        ReportLog("Lock : %s: this copy runs unguarded", lock.Problem().c_str());
        return Second::Run;
    }
    const int answer = ShowMessageBox(
        "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program "
        "now. Restart?",
        "二重起動", plat::MB_YESNO);
    if (answer != plat::IDYES) return Second::Leave;
    switch (lock.EndHolder(kHolderEndWaitMs)) {
        case plat::InstanceLock::End::Refused:
            ShowMessageBox("プログラムの終了に失敗しました。", "二重起動", plat::MB_OK);
            return Second::Fail;
        case plat::InstanceLock::End::NoCopy:
            ReportLog(
                "Lock : held by process %d, which is not this player: this copy runs unguarded",
                lock.HolderPid());
            return Second::Run;
        case plat::InstanceLock::End::Ended:
            break;
    }
    if (!lock.Held())
        ReportLog("the running copy's lock was not released: this copy runs unguarded");
    return Second::Run;
}

// The main window: hidden, its client area 640 x 480, centred on the desktop. Its handle is
// known from here on, so a close asked for during start-up is not lost.
bool CreateMainWindow() {
    hWndMain = plat::CreateWindow(MainWndProc);
    MainWnd.hWnd = hWndMain;
    plat::SetMainWindow(hWndMain);
    MainWnd.SetGeometry(640, 480, 100, 100, 640, 480, kMainWindowStyle, 0, 0, 0, 0, 0);
    if (!plat::OpenDisplayWindow(hWndMain, "", 640, 480)) {
        ErrorBox("ウインドウが生成出来ません！");
        plat::DestroyWindow(hWndMain);
        return false;
    }
    MainWndProc(hWndMain, plat::WM_CREATE, 0, 0);
    MainWnd.CentreOnDesktop();
    return true;
}

// The end of a run whose worker threads have all been ended: what start-up made goes.
int Finish(int exitCode) {
    finishing = true;
    if (gameThreadInside) {
        // Releasing the scenes and the display under a running frame would crash it, and so
        // would the static destructors: the process ends here.
        ReportLog("thGame did not end: the process ends without releasing");
        plat::ExitProcessNow(exitCode == 0 ? 1 : exitCode);
    }
    UnInitGame();
    plat::CloseDisplayWindow();
    plat::SetMainWindow(nullptr);
    return exitCode;
}

// A close signal that ended a box or dialog of start-up, or start-up's own pump, ends the
// start as a close ends a run: the report says so, and a window that was showing leaves its
// place for the next start.
bool EndStartAsClose() {
    if (!CloseSignalled()) return false;
    ReportCloseSignal();
    ReportLog("Start : ended by the close before the game began");
    if (hWndMain && plat::IsWindowVisible(hWndMain)) SaveMainWindowPlacement(hWndMain);
    return true;
}

// A start that ends before its game began: the editor hears of it, and the window goes
// without the close sequence (no thread but the stage load's was started).
void LeaveStart() {
    if (bEditorLaunch) MainWnd.NotifyEditorEnd(0);
    if (hWndMain) plat::DestroyWindow(hWndMain);
    hWndMain = nullptr;
}

// The display is gone, met inside a call into the window system that cannot be returned to.
// The program closes here as a close would, in order and without the window system: the
// threads end before anything is released, and the process ends with a failure, without
// the static objects' destructors (what they would release goes with the process). The saves
// are whole: each is written to a temporary file and renamed.
[[noreturn]] void EndOnLostDisplay() {
    ReportLog("Display : the connection to the display was lost: the program closes");
    // The loss may have been met inside a request another thread sent, which is never returned
    // to: its sender goes on as with a cancelled request, or it would wait for ever (the pause
    // thread, whose end the close waits for, among them).
    plat::ReleaseRequestsInService();
    // Before the main window exists nothing runs that a close would end (and only the window
    // thread talks to the window system); once the release has begun, it is not run again.
    if (!finishing && plat::IsWindowThread()) {
        if (!bInitDone) {
            // Start-up is not returned to; only the stage load may run then.
            plat::BeginClosing();
            thStageLoad.Exit();
            if (hWndMain && plat::IsWindowVisible(hWndMain)) SaveMainWindowPlacement(hWndMain);
            LeaveStart();
        } else {
            // The close sequence, served until it has destroyed the window (a pause in the
            // stage ends first, and the stage asks for the close again).
            plat::MSG msg;
            while (plat::IsWindow(hWndMain)) {
                MainWndProc(hWndMain, plat::WM_CLOSE, 0, 0);
                while (plat::IsWindow(hWndMain) && plat::GetMessage(&msg))
                    plat::DispatchMessage(&msg);
            }
            if (thGame.Running()) thGame.Exit();
        }
        Finish(kDisplayLostExitCode);
        ErrorLog("UnInitGame後");
    }
    Lock().Release();
    plat::ExitProcessNow(kDisplayLostExitCode);
}

}  // namespace

int RunPlayer(const PlayerStart& start) {
    // Before any thread exists, so that every thread inherits the mask (the process's entry
    // has done so already, before anything else ran).
    plat::BlockCloseSignals();
    // A termination signal is the close request from here on: one that comes while a box of
    // the start is open ends that box, and the close waits for the main window to exist.
    plat::WatchCloseSignals();
    SetErrorLog(start.errorLog ? 1 : 0, "EC_Game.txt");
    std::string reportPath = "Report_Game.txt";
    MakeAbsolutePath(reportPath);
    if (!OpenReportLog(reportPath)) return 1;
    ReportLog("App : ver %s", "747");
    LogSystemInfo();
    bEditorLaunch = start.showCmd == kShowEditorLaunch ? 1 : 0;
    plat::SetDisplayLostEnd(EndOnLostDisplay);

    switch (CheckSingleInstance()) {
        case Second::Leave:
            EndStartAsClose();
            Lock().Release();
            return 0;
        case Second::Fail:
            Lock().Release();
            return 1;
        case Second::Run:
            break;
    }
    // This copy alone saves into user_data from here on.
    RemoveLeftoverTemps();
    if (!CreateMainWindow()) {
        Lock().Release();
        return 1;
    }
    // A signal that came before the window existed closes it now.
    plat::DeliverCloseSignal();
    ErrorLog("G");
    if (bEditorLaunch) MainWnd.NotifyEditorStart();
    ErrorLog("H");

    if (!InitGame(start.commandLine, start.showCmd)) {
        const bool closed = EndStartAsClose();
        const int exitCode = bStartCancelled || closed ? 0 : 1;
        LeaveStart();
        Finish(exitCode);
        Lock().Release();
        return exitCode;
    }
    bInitDone = 1;
    ErrorLog("I");
    // Frame 1's scripted input is in before the first frame is made.
    plat::ApplyStartInput();
    gameThreadInside = true;
    // A start without its game thread is a failed start: the player says so, closes in order
    // and ends with an error code.
    bool gameThreadFailed = false;
    if (thGame.Create(GameThreadBody, nullptr)) {
        // A first frame that ends the thread before the post leaves nothing to start.
        thGame.PostStart(plat::WM_THREAD_START);
    } else {
        gameThreadInside = false;
        gameThreadFailed = true;
        ErrorBox("ゲームスレッドを作成出来ません！");
        plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
    }
    ErrorLog("J");

    plat::MSG msg;
    while (plat::GetMessage(&msg)) plat::DispatchMessage(&msg);
    if (plat::IsWindow(hWndMain)) {
        // The quit came from a close that start-up's own pump met: the program closes now,
        // in order, as it would have then.
        MainWndProc(hWndMain, plat::WM_CLOSE, 0, 0);
        while (plat::GetMessage(&msg)) plat::DispatchMessage(&msg);
    }
    // The close sequence has ended the thread; a loop that ended some other way has not.
    if (thGame.Running()) thGame.Exit();
    const int exitCode = Finish(gameThreadFailed ? 1 : static_cast<int>(msg.wParam));
    ErrorLog("UnInitGame後");
    Lock().Release();
    ErrorLog("ReleaseMutex後");
    return exitCode;
}
