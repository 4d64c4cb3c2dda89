/*
 * Tests the logging functions. OpenReportLog makes or empties the report log, and each ReportLog
 * call appends one line with "\r\n" ends. The error log writes only while switched on; its first
 * write in a run empties the file and later writes append. Arguments are written byte for byte and
 * never formatted twice. Each test works in its own temporary folder with headless message boxes
 * and the error log off. Stderr captures what the logger prints when a log path leads out through
 * a link or a log is replaced during the run.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/globals.h"
#include "platform/os/host_path.h"
#include "platform/os/messages.h"
#include "platform/seams/seams.h"
#include "platform/ui/message_box.h"
#include "support/outside_dir.h"

namespace {

// Count of WM_CLOSE messages delivered to CountCloses, reset in SetUp.
int closeRequests = 0;

plat::LRESULT CountCloses(plat::HWND, std::uint32_t msg, plat::WPARAM, plat::LPARAM) {
    if (msg == plat::WM_CLOSE) ++closeRequests;
    return 0;
}

// Each test runs in its own temporary current folder, with the error log off and headless
// boxes.
class Logs : public ::testing::Test {
protected:
    // The previous seams are saved because seams are global; TearDown puts them back after this
    // test's headless ones.
    void SetUp() override {
        previousDir_ = std::filesystem::current_path();
        char pattern[] = "/tmp/k4-log-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::filesystem::current_path(dir_);
        plat::ClearPathCache();
        previousSeams_ = plat::GetSeams();
        plat::Seams seams;
        seams.headless = true;
        plat::SetSeams(seams);
        plat::ClearShownBoxes();
        SetErrorLog(0, "");
        closeRequests = 0;
    }
    // The error log is switched off and the old folder restored before the temporary folder is
    // removed, so no log is left open inside it.
    void TearDown() override {
        SetErrorLog(0, "");
        plat::ClearShownBoxes();
        plat::SetSeams(previousSeams_);
        std::filesystem::current_path(previousDir_);
        plat::ClearPathCache();
        std::filesystem::remove_all(dir_);
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The path cache is cleared after every file made here, as the tests do after any change to
    // the folder.
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        plat::ClearPathCache();
    }
    // What `run` writes to stderr.
    std::string Stderr(const std::function<void()>& run) const {
        // stderr is flushed before and after run, so buffered text lands on the right side of the
        // swap. dup keeps the real descriptor so dup2 can put it back. If the capture file cannot
        // be opened, the returned marker text fails any expectation.
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        const std::string errors = (dir_ / "stderr.txt").string();
        std::FILE* capture = std::fopen(errors.c_str(), "w");
        if (!capture) return "stderr not captured";
        dup2(fileno(capture), STDERR_FILENO);
        run();
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
        std::fclose(capture);
        return ReadFile(errors);
    }
    // The error log by absolute path: each test's file is a new file to the logger.
    std::string ErrorLogPath() const { return (dir_ / "EC_Game.txt").string(); }

    // Drains the queue and answers the running count of close requests.
    static int PumpCloses() {
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, true)) plat::DispatchMessage(&msg);
        return closeRequests;
    }

    std::filesystem::path previousDir_;
    std::filesystem::path dir_;
    plat::Seams previousSeams_;
};

// An existing file is emptied, not appended to.
TEST_F(Logs, OpenReportLogCreatesOrEmptiesTheFile) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "Report_Game.txt"));
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), "");

    WriteFile(dir_ / "Old.txt", "left over from the last run\r\n");
    ASSERT_EQ(OpenReportLog("Old.txt"), 1);
    EXPECT_EQ(ReadFile(dir_ / "Old.txt"), "");
}

// The name uses a backslash, and the message shows it with a forward slash. Nothing is made in the
// outside folder, and OpenReportLog answers 0.
TEST_F(Logs, AReportLogBehindALinkThatLeadsOutIsNotMadeAndStderrSaysWhy) {
    const OutsideDir elsewhere;
    const std::filesystem::path outside = elsewhere.path;
    std::filesystem::create_directory_symlink(outside, dir_ / "logs");
    int opened = -1;
    const std::string said = Stderr([&] { opened = OpenReportLog("logs\\Report_Game.txt"); });

    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_EQ(said,
              "kestrune4: the report log logs/Report_Game.txt cannot be made: the symbolic link "
              "logs leads out of the game folder\n");
}

// An embedded "\n" becomes "\r\n", and an empty text still writes a bare "\r\n".
TEST_F(Logs, ReportLogAppendsEachLineWithWindowsLineEnds) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    EXPECT_EQ(ReportLog("App : ver %s", "747"), 1);
    // Closed after every line: the line is on disk before the next call.
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), "App : ver 747\r\n");
    EXPECT_EQ(ReportLog("two\nlines %d", 2), 1);
    EXPECT_EQ(ReportLog("%s", ""), 1);
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), "App : ver 747\r\ntwo\r\nlines 2\r\n\r\n");
}

// ReportLogErr writes to both logs, so the error log gets only the "err" lines while the report
// log gets every line in call order.
TEST_F(Logs, TextIsWrittenExactlyAsGiven) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    SetErrorLog(1, ErrorLogPath());
    const struct {
        const char* argument;
        const char* written;
    } cases[] = {
        // CP932 bytes, one with a trail byte of 0x5C, stay as they are.
        {"エラー \x83\x5C\\", "エラー \x83\x5C\\"},
        // A percent sign in an argument is never taken for a format again.
        {"C:\\100%d\\%s%n", "C:\\100%d\\%s%n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        ReportLog("path %s", c.argument);
        ReportLogErr("err %s", c.argument);
        expected += std::string("path ") + c.written + "\r\n" + "err " + c.written + "\r\n";
    }
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), expected);
    EXPECT_EQ(ReadFile(ErrorLogPath()),
              std::string("err ") + cases[0].written + "\r\n" + "err " + cases[1].written + "\r\n");
}

// 5000 characters plus the bar come back whole, so no fixed-size buffer cuts the line.
TEST_F(Logs, LongLinesAreNotCut) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    const std::string longText(5000, 'x');
    ReportLogErr("%s|", longText.c_str());
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), longText + "|\r\n");
}

// When the opened file is gone, later lines answer 0 and do not make it again. Opening inside a
// missing folder answers 0 and makes no folder.
TEST_F(Logs, LinesAreLostWhenTheReportLogIsMissing) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    std::filesystem::remove(dir_ / "Report_Game.txt");
    plat::ClearPathCache();
    EXPECT_EQ(ReportLog("lost"), 0);
    EXPECT_EQ(ReportLogErr("lost"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Report_Game.txt"));

    EXPECT_EQ(OpenReportLog("no_such_folder\\Report_Game.txt"), 0);
    EXPECT_EQ(ReportLog("lost"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no_such_folder"));
}

// What may be put in the place of a log during a run. Each later line is refused rather than
// written into what is there now, and stderr says so once.
enum class LogSwap { HardLinkToOutside, SecondName, OtherFile, SymbolicLinkToOutside };

// Each case clears the folder, writes the outside file, writes "before", and then swaps the log.
// It expects the two later lines to change neither the log nor the outside file, and stderr to
// carry exactly one message for both.
TEST_F(Logs, ALogReplacedOrLinkedDuringTheRunGetsNoFurtherLines) {
    const OutsideDir elsewhere;
    const std::filesystem::path outside = std::filesystem::path(elsewhere.path) / "keep.txt";
    const struct {
        const char* name;
        LogSwap swap;
        bool errorLog;
    } cases[] = {
        {"hard link to a file outside", LogSwap::HardLinkToOutside, false},
        {"a second name of the log", LogSwap::SecondName, false},
        {"another file renamed over it", LogSwap::OtherFile, false},
        {"symbolic link to a file outside", LogSwap::SymbolicLinkToOutside, false},
        {"error log: hard link to a file outside", LogSwap::HardLinkToOutside, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so the files from the previous case cannot be taken for this one's.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            std::filesystem::remove_all(entry.path());
        WriteFile(outside, "outside\r\n");
        const std::filesystem::path log = dir_ / (c.errorLog ? "EC_Game.txt" : "Report_Game.txt");
        const auto line = [&](const char* text) {
            if (c.errorLog) {
                ErrorLogLine(text);
            } else {
                ReportLog("%s", text);
            }
        };
        ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
        SetErrorLog(c.errorLog ? 1 : 0, ErrorLogPath());
        line("before");
        ASSERT_EQ(ReadFile(log), "before\r\n");

        std::error_code linked;
        // Hard links fill linked on failure rather than throwing, so a disk without them can skip
        // the case. The rename and the symbolic link would throw instead.
        switch (c.swap) {
            case LogSwap::HardLinkToOutside:
                std::filesystem::remove(log);
                std::filesystem::create_hard_link(outside, log, linked);
                break;
            case LogSwap::SecondName:
                std::filesystem::create_hard_link(log, dir_ / "second.txt", linked);
                break;
            case LogSwap::OtherFile:
                WriteFile(dir_ / "other.txt", "other\r\n");
                std::filesystem::rename(dir_ / "other.txt", log);
                break;
            case LogSwap::SymbolicLinkToOutside:
                std::filesystem::remove(log);
                std::filesystem::create_symlink(outside, log);
                break;
        }
        // A hard link needs the outside folder on the same disk.
        if (linked) GTEST_SKIP() << "no hard link here: " << linked.message();
        plat::ClearPathCache();
        const std::string before = ReadFile(log);

        const std::string said = Stderr([&] {
            line("after");
            line("later");
        });

        // The log is read through whatever now stands at its name, and must match what was there
        // right after the swap.
        EXPECT_EQ(ReadFile(log), before);
        EXPECT_EQ(ReadFile(outside), "outside\r\n");
        EXPECT_EQ(said,
                  std::string("kestrune4: the ") + (c.errorLog ? "error log " : "report log ") +
                      (c.errorLog ? ErrorLogPath() : std::string("Report_Game.txt")) +
                      " is no longer the file this run made (replaced, or given another name): "
                      "later lines are not written\n");
        // The next run's log is its own again.
        ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
        // Switched off so the next case's clearing of the folder finds no error log still in use.
        SetErrorLog(0, "");
    }
}

// While off, ErrorLogEnabled answers 0, and none of the three writers touch an existing file or
// make a missing one.
TEST_F(Logs, ErrorLogDoesNothingWhileOff) {
    WriteFile(ErrorLogPath(), "kept\r\n");
    SetErrorLog(0, ErrorLogPath());
    EXPECT_EQ(ErrorLogEnabled(), 0);
    ErrorLogLine("a");
    ErrorLogString("b");
    ErrorLog("c %d", 1);
    EXPECT_EQ(ReadFile(ErrorLogPath()), "kept\r\n");

    std::filesystem::remove(ErrorLogPath());
    plat::ClearPathCache();
    ErrorLogLine("d");
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));
}

// The first write of the run empties the leftover text. ErrorLogLine and ErrorLogString take their
// text as it is, so "%d" stays literal and "\n" becomes "\r\n". ErrorLog formats, and its argument
// "100%" is kept whole. A later switch on keeps appending rather than emptying the file again.
TEST_F(Logs, FirstEnabledErrorLogWriteEmptiesTheFileAndLaterOnesAppend) {
    WriteFile(ErrorLogPath(), "left over from the last run\r\n");
    SetErrorLog(1, ErrorLogPath());
    EXPECT_NE(ErrorLogEnabled(), 0);
    ErrorLogLine("first %d");
    EXPECT_EQ(ReadFile(ErrorLogPath()), "first %d\r\n");
    ErrorLogString("second\nline");
    ErrorLog("third %s", "100%");
    EXPECT_EQ(ReadFile(ErrorLogPath()), "first %d\r\nsecond\r\nline\r\nthird 100%\r\n");

    // Switching off and on again within the run keeps appending to the same file.
    SetErrorLog(0, ErrorLogPath());
    ErrorLog("off");
    SetErrorLog(1, ErrorLogPath());
    ErrorLog("fourth");
    EXPECT_EQ(ReadFile(ErrorLogPath()), "first %d\r\nsecond\r\nline\r\nthird 100%\r\nfourth\r\n");
}

// The close request is posted whether the error log is off or on. While off, no file is made.
TEST_F(Logs, ErrorLogAndCloseAlwaysPostsTheCloseRequest) {
    plat::HWND window = plat::CreateWindow(CountCloses);
    ASSERT_NE(window, nullptr);

    ErrorLogAndClose(window, "off %d", 1);
    EXPECT_EQ(PumpCloses(), 1);
    EXPECT_FALSE(std::filesystem::exists(ErrorLogPath()));

    SetErrorLog(1, ErrorLogPath());
    ErrorLogAndClose(window, "on %s", "50%");
    EXPECT_EQ(PumpCloses(), 2);
    EXPECT_EQ(ReadFile(ErrorLogPath()), "on 50%\r\n");
    plat::DestroyWindow(window);
}

// One call writes the line to both logs and shows a single box whose text has no line end. The
// "%s" inside the argument stays literal in all three places.
TEST_F(Logs, ReportLogBoxShowsTheSameTextOnce) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    SetErrorLog(1, ErrorLogPath());
    EXPECT_EQ(ReportLogBox("cannot open %s", "a%sb.bmp"), 1);
    EXPECT_EQ(ReadFile(dir_ / "Report_Game.txt"), "cannot open a%sb.bmp\r\n");
    EXPECT_EQ(ReadFile(ErrorLogPath()), "cannot open a%sb.bmp\r\n");
    const auto boxes = plat::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "cannot open a%sb.bmp");
}

TEST_F(Logs, LinesFromSeveralThreadsAreAllKept) {
    ASSERT_EQ(OpenReportLog("Report_Game.txt"), 1);
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) ReportLog("thread %d line %02d", t, i);
        });
    }
    for (auto& thread : threads) thread.join();

    const std::string text = ReadFile(dir_ / "Report_Game.txt");
    int missing = 0;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kLines; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, "thread %d line %02d\r\n", t, i);
            if (text.find(line) == std::string::npos) ++missing;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(text.size(), std::size_t{kThreads * kLines * 18});
}

}  // namespace
