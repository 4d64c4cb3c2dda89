// The main window: the player's one top-level window and its procedure. The procedure keeps
// what the display needs of the window (where its client area is, whether the program is
// active), closes the program in order on WM_CLOSE, and serves the requests the game thread
// sends: dialogs, sound effects, music and the reset of a lost Direct3D display.
#pragma once

#include <cstdint>

#include "base/window_base.h"
#include "platform/os/messages.h"
#include "platform/window/desktop.h"

class cMainWnd : public cWindowBase {
public:
    plat::LRESULT WndProc(plat::HWND hwnd, std::uint32_t msg, plat::WPARAM wParam,
                          plat::LPARAM lParam) override;
    plat::LRESULT Dispatch(plat::HWND hwnd, std::uint32_t msg, plat::WPARAM wParam,
                           plat::LPARAM lParam) override;
    virtual void OnCreate(plat::HWND, plat::LPARAM) {}

    // The editor's two notifications of a test play: dwData 1 with value 1 when the window
    // exists, dwData 0 with the result (1 after a run, 0 for a failed start) at the end. The
    // sender is this window, or none once its handle has been cleared.
    void NotifyEditorStart();
    void NotifyEditorEnd(int value);

    int bCreated = 0;
    // The report log has said that a close signal came (once a run).
    int bCloseSignalReported = 0;
};

// The registered procedure of the main window: every message goes to MainWnd.
plat::LRESULT MainWndProc(plat::HWND hwnd, std::uint32_t msg, plat::WPARAM wParam,
                          plat::LPARAM lParam);

extern cMainWnd MainWnd;

// WM_USER_PLAYSE's service: a line of the error log, which the runs read back, then the
// restart of the slot. The window procedure calls it, and so does every thread that asks for
// a sound once start-up has made it the sound request hook (window_requests.h).
void ServeSoundRequest(std::int32_t slot);

// Keeps where the window stands in "user_data\Window.dat" for the next start: only in a
// window mode and when it is not minimised; a failed write keeps the old file.
void SaveMainWindowPlacement(plat::HWND hwnd);
// Whether a close signal has asked the program to close.
bool CloseSignalled();
// Says in the report log, once a run, that a close signal asked for the close now served.
void ReportCloseSignal();

inline constexpr std::uint32_t kMainWindowStyle =
    0x80000000u | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX;
