// The report log and the error log.
//
// Every line opens the file, appends and closes it again: logging is rare and never on the
// frame path, and a log written this way is complete even when the process is killed. Each
// reopen makes sure it still writes the file the run made, and nothing another name leads to.
// The files are text files in the Windows sense, so every line feed is written as CR LF.
#include "base/log.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/format.h"
#include "base/message_box.h"
#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"

namespace {

// A log file: where it is, and which file the run made there. Every line opens the path
// again, so what the path names may have been put there by someone else meanwhile.
struct LogFile {
    std::string path;
    plat::FileIdentity made;  // all zero until the run has made the file
    const char* what = "";    // for stderr
    bool refusalSaid = false;
};

// Any thread may log; the paths and flags are read and the files written under this lock.
std::mutex logMutex;
LogFile reportLog{"", {}, "report log", false};
LogFile errorLog{"", {}, "error log", false};
int debugLog = 0;

// Writes the line and its end, turning every "\n" into CR LF.
void WriteTextLine(std::FILE* file, std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    out += "\r\n";
    std::fwrite(out.data(), 1, out.size(), file);
}

// Makes the log anew (its first open of the run): a link in its place is replaced, a folder,
// a pipe or a device refused (see plat::FileOpen). Null when it cannot be made.
std::FILE* MakeLog(LogFile& log) {
    std::FILE* file = plat::FileOpen(log.path, "wt");
    log.made = plat::IdentityOf(file);
    log.refusalSaid = false;
    return file;
}

// stderr, once per log made: the lines of the log are lost from here on.
void SayRefused(LogFile& log) {
    if (log.refusalSaid) return;
    log.refusalSaid = true;
    std::fprintf(stderr,
                 "kestrune4: the %s %s is no longer the file this run made (replaced, or given "
                 "another name): later lines are not written\n",
                 log.what, plat::MapPath(log.path).c_str());
}

// Opens the log the run made for writing at its end; null when it was never made or is gone,
// and when it is no longer that file alone: a file put in its place, or one that another
// name shares (a hard link), could take the lines into a file elsewhere.
std::FILE* OpenForAppend(LogFile& log) {
    if (log.path.empty() || log.made == plat::FileIdentity{}) return nullptr;
    std::FILE* file = plat::FileOpen(log.path, "rt+");
    if (!file) {
        // Refused by the open: a hard link, a symbolic link (or one in the way that leads out
        // of the game folder), a pipe or a folder in its place.
        const int error = errno;
        if (error == EMLINK || error == ELOOP || error == EXDEV || error == EINVAL ||
            error == EISDIR)
            SayRefused(log);
        return nullptr;
    }
    if (plat::IdentityOf(file) != log.made) {
        std::fclose(file);
        SayRefused(log);
        return nullptr;
    }
    if (std::fseek(file, 0, SEEK_END) != 0) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

int ReportLogText(std::string_view text) {
    std::lock_guard lock(logMutex);
    std::FILE* file = OpenForAppend(reportLog);
    if (!file) return 0;
    WriteTextLine(file, text);
    std::fclose(file);
    return 1;
}

std::string FormatArgs(const char* format, std::va_list args) {
    std::string text;
    FormatStringV(text, format, args);
    return text;
}

}  // namespace

int OpenReportLog(std::string_view path) {
    std::lock_guard lock(logMutex);
    // Remembered even when the file cannot be made: later lines are then lost one by one.
    reportLog.path.assign(path);
    std::FILE* file = MakeLog(reportLog);
    if (!file) {
        // With no log there is nowhere else to say why the start ends.
        const int error = errno;
        std::fprintf(stderr, "kestrune4: the report log %s cannot be made: %s\n",
                     plat::MapPath(reportLog.path).c_str(),
                     error == EINVAL ? "a pipe, device or socket is in its place"
                                     : plat::FileErrorText(error).c_str());
        return 0;
    }
    std::fclose(file);
    return 1;
}

int ReportLog(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatArgs(format, args);
    va_end(args);
    return ReportLogText(text);
}

int ReportLogErr(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatArgs(format, args);
    va_end(args);
    const int result = ReportLogText(text);
    ErrorLogLine(text);
    return result;
}

int ReportLogBox(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatArgs(format, args);
    va_end(args);
    const int result = ReportLogText(text);
    ErrorLogLine(text);
    // Outside the lock: a box blocks until it is answered.
    ErrorBox(text.c_str());
    return result;
}

void SetErrorLog(int enable, std::string_view path) {
    std::lock_guard lock(logMutex);
    debugLog = enable;
    // A new file starts with its own first write, which empties it.
    if (errorLog.path != path) errorLog.made = {};
    errorLog.path.assign(path);
}

int ErrorLogEnabled() {
    std::lock_guard lock(logMutex);
    return debugLog;
}

void ErrorLogLine(std::string_view text) {
    std::lock_guard lock(logMutex);
    if (!debugLog || errorLog.path.empty()) return;
    // Only a write that reached the file counts as the first: otherwise a later write would
    // append to a log left over from an earlier run.
    std::FILE* file =
        errorLog.made == plat::FileIdentity{} ? MakeLog(errorLog) : OpenForAppend(errorLog);
    if (!file) return;
    WriteTextLine(file, text);
    std::fclose(file);
}

void ErrorLogString(std::string_view text) {
    ErrorLogLine(text);
}

void ErrorLog(const char* format, ...) {
    if (!ErrorLogEnabled()) return;
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatArgs(format, args);
    va_end(args);
    ErrorLogLine(text);
}

void ErrorLogAndClose(plat::HWND window, const char* format, ...) {
    if (ErrorLogEnabled()) {
        std::va_list args;
        va_start(args, format);
        const std::string text = FormatArgs(format, args);
        va_end(args);
        ErrorLogLine(text);
    }
    plat::PostMessage(window, plat::WM_CLOSE, 0, 0);
}
