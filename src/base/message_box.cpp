// Every message box of the player goes through ShowMessageBox, so that a box is never
// hidden behind a full-screen display.
#include "base/message_box.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <new>
#include <string>

#include "base/format.h"
#include "base/globals.h"
#include "base/log.h"
#include "platform/os/messages.h"
#include "platform/os/stderr_write.h"
#include "platform/ui/message_box.h"

DisplayBoxFunction DisplayMessageBox = nullptr;

int ShowMessageBox(const char* text, const char* caption, unsigned type) {
    if (DisplayMessageBox) return DisplayMessageBox(text, caption, type);
    return plat::MessageBox(plat::GetActiveWindow(), text, caption, type);
}

int ErrorBox(const char* text) {
    return ShowMessageBox(text, "エラー", plat::MB_OK);
}

// No length limit: the whole formatted text is shown, so no double-byte character is cut.
int ErrorBoxF(const char* format, ...) {
    std::string text;
    std::va_list args;
    va_start(args, format);
    FormatStringV(text, format, args);
    va_end(args);
    return ErrorBox(text.c_str());
}

int DebugErrorBox(const char* format, ...) {
    // Debug boxes share the error log's switch; in normal runs both are off.
    if (!ErrorLogEnabled()) return 0;
    std::string text;
    std::va_list args;
    va_start(args, format);
    FormatStringV(text, format, args);
    va_end(args);
    return ErrorBox(text.c_str());
}

namespace {

// Memory kept from the start for the memory-error path: given back before its box is shown,
// so that the box and the close request find room when the heap or the address space has
// run out. Never touched, it costs address space only.
constexpr std::size_t kMemoryErrorReserve = std::size_t{32} << 20;
std::atomic<void*> g_reserve{std::malloc(kMemoryErrorReserve)};

}  // namespace

// A failed allocation: the user sees why, and the program closes in order through WM_CLOSE
// instead of unwinding. Nothing here may fail in turn for want of memory: what cannot be
// done is reported on stderr without allocating. (A thread being ended still unwinds
// through it.)
void MemoryErrorAndClose() {
    std::free(g_reserve.exchange(nullptr));
    // The report says why the program closed, also when nobody saw the box.
    try {
        ReportLog("Memory : out of memory: the program closes");
    } catch (const std::bad_alloc&) {
        plat::WriteToStderr("kestrune4: the memory error could not be reported\n");
    }
    try {
        ErrorBox("メモリが不足しています！");
    } catch (const std::bad_alloc&) {
        plat::WriteToStderr("kestrune4: the memory-error box could not be shown\n");
    }
    try {
        plat::PostMessage(hWndMain, plat::WM_CLOSE, 0, 0);
    } catch (const std::bad_alloc&) {
        plat::WriteToStderr("kestrune4: the close after the memory error could not be asked for\n");
    }
}
