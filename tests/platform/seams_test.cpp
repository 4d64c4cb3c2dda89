// The test seams: parsing the environment, the seams in force, the K4_QUIT_AFTER close and the
// K4_FRAME_TIMES lines.
#include "platform/seams/seams.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/os/messages.h"
#include "platform/os/platform_state.h"
#include "platform/seams/frame_times.h"
#include "platform/window/frame.h"
#include "support/temp_dir.h"

namespace {

using Env = std::map<std::string, std::string>;

// FakeGetenv is a free function with getenv's shape and no captures, so the environment reaches it
// through this pointer. The pointer is set only while Parse runs.
const Env* currentEnv = nullptr;
// Returns null for a name the map lacks, as getenv does for an unset variable. The returned
// pointer lives as long as the map.
const char* FakeGetenv(const char* name) {
    auto it = currentEnv->find(name);
    return it == currentEnv->end() ? nullptr : it->second.c_str();
}

// Parses a made-up environment instead of the process's. The pointer is cleared afterwards, so it
// never points at a map once its Parse call has ended.
plat::Seams Parse(const Env& env) {
    currentEnv = &env;
    plat::Seams seams = plat::ParseSeams(FakeGetenv);
    currentEnv = nullptr;
    return seams;
}

// One row of the table: a name for the trace, the variables that are set, a function that applies
// the expected changes to a default Seams, and the pieces that its errors must contain, in order.
struct SeamsCase {
    const char* name;
    Env env;
    void (*expect)(plat::Seams&);          // the fields that differ from the defaults
    std::vector<std::string> errorPieces;  // one error per piece, containing it
};

// Every field the table sets is compared on its own, so a failure names the field. Errors are
// checked separately by the caller.
void ExpectSameSeams(const plat::Seams& a, const plat::Seams& b) {
    EXPECT_EQ(a.headless, b.headless);
    EXPECT_EQ(a.virtualClock, b.virtualClock);
    EXPECT_EQ(a.clockStart, b.clockStart);
    EXPECT_EQ(a.scriptPath, b.scriptPath);
    EXPECT_EQ(a.quitAfter, b.quitAfter);
    EXPECT_EQ(a.captureFrames, b.captureFrames);
    EXPECT_EQ(a.captureDir, b.captureDir);
    EXPECT_EQ(a.editorSocket, b.editorSocket);
    EXPECT_EQ(a.showCmd, b.showCmd);
    EXPECT_EQ(a.failSteps, b.failSteps);
    EXPECT_EQ(a.loseDeviceFrame, b.loseDeviceFrame);
    EXPECT_EQ(a.stateLogPath, b.stateLogPath);
    EXPECT_EQ(a.frameTimesPath, b.frameTimesPath);
    EXPECT_EQ(a.desktopBpp, b.desktopBpp);
}

// The expectation for rows whose result equals a default Seams.
void Nothing(plat::Seams&) {}

// The rows show that an empty value counts as unset, and that a bad value leaves its seam at the
// default and adds one error naming the variable. Numbers take decimal or 0x hex, with no sign,
// trailing junk or overflow past their range. A long or unprintable value is shortened or escaped
// in the message.
const SeamsCase kSeamsCases[] = {
    {"nothing set", {}, Nothing, {}},
    {"every seam",
     {{"K4_HEADLESS", "1"},
      {"K4_CLOCK", "virtual"},
      {"K4_SCRIPT", "/tmp/run 1/script.txt"},
      {"K4_QUIT_AFTER", "120"},
      {"K4_CAPTURE", "1,5,9:/tmp/out"},
      {"K4_EDITOR_SOCKET", "/tmp/editor.sock"},
      {"K4_SHOWCMD", "5"},
      {"K4_FAIL", "d3d_device,file_write"},
      {"K4_LOSE_DEVICE", "30"},
      {"K4_STATE_LOG", "/tmp/state.log"},
      {"K4_FRAME_TIMES", "/tmp/run 1/frames.txt"},
      {"K4_DESKTOP_BPP", "16"}},
     [](plat::Seams& s) {
         s.headless = true;
         s.virtualClock = true;
         s.scriptPath = "/tmp/run 1/script.txt";
         s.quitAfter = 120;
         // The frames come before the first colon, and the capture folder is the rest.
         s.captureFrames = {1, 5, 9};
         s.captureDir = "/tmp/out";
         s.editorSocket = "/tmp/editor.sock";
         s.showCmd = 5;
         s.failSteps = {"d3d_device", "file_write"};
         s.loseDeviceFrame = 30;
         s.stateLogPath = "/tmp/state.log";
         s.frameTimesPath = "/tmp/run 1/frames.txt";
         s.desktopBpp = 16;
     },
     {}},
    {"empty values count as unset",
     {{"K4_HEADLESS", ""}, {"K4_QUIT_AFTER", ""}, {"K4_CLOCK", ""}, {"K4_FRAME_TIMES", ""}},
     Nothing,
     {}},
    {"headless 0 is off", {{"K4_HEADLESS", "0"}}, Nothing, {}},
    {"headless other", {{"K4_HEADLESS", "yes"}}, Nothing, {"K4_HEADLESS: expected 1 or 0: 'yes'"}},
    {"clock real", {{"K4_CLOCK", "real"}}, Nothing, {}},
    {"clock start hex",
     {{"K4_CLOCK", "virtual:0x7FFFF000"}},
     [](plat::Seams& s) {
         s.virtualClock = true;
         // The part after 'virtual:' is the clock's starting value, read as an unsigned 32-bit
         // number. 0 through 4294967295 are taken, and 4294967296 is refused.
         s.clockStart = 0x7FFFF000;
     },
     {}},
    {"clock start decimal, the largest",
     {{"K4_CLOCK", "virtual:4294967295"}},
     [](plat::Seams& s) {
         s.virtualClock = true;
         s.clockStart = 0xFFFFFFFFu;
     },
     {}},
    {"clock start zero",
     {{"K4_CLOCK", "virtual:0"}},
     [](plat::Seams& s) {
         s.virtualClock = true;
         s.clockStart = 0;
     },
     {}},
    {"clock start beyond 32 bits", {{"K4_CLOCK", "virtual:4294967296"}}, Nothing, {"K4_CLOCK"}},
    {"clock start missing", {{"K4_CLOCK", "virtual:"}}, Nothing, {"K4_CLOCK"}},
    {"clock start bare 0x", {{"K4_CLOCK", "virtual:0x"}}, Nothing, {"K4_CLOCK"}},
    {"clock start negative", {{"K4_CLOCK", "virtual:-1"}}, Nothing, {"K4_CLOCK"}},
    {"clock unknown", {{"K4_CLOCK", "Virtual"}}, Nothing, {"K4_CLOCK: expected"}},
    {"quit after hex", {{"K4_QUIT_AFTER", "0x10"}}, [](plat::Seams& s) { s.quitAfter = 16; }, {}},
    {"quit after not a number",
     {{"K4_QUIT_AFTER", "x"}},
     Nothing,
     {"K4_QUIT_AFTER: not a number: 'x'"}},
    {"quit after trailing junk", {{"K4_QUIT_AFTER", "10abc"}}, Nothing, {"'10abc'"}},
    {"quit after negative", {{"K4_QUIT_AFTER", "-5"}}, Nothing, {"K4_QUIT_AFTER"}},
    {"quit after zero", {{"K4_QUIT_AFTER", "0"}}, Nothing, {"K4_QUIT_AFTER: must be 1 or more"}},
    {"quit after beyond int", {{"K4_QUIT_AFTER", "2147483648"}}, Nothing, {"K4_QUIT_AFTER"}},
    {"quit after huge", {{"K4_QUIT_AFTER", "99999999999999999999999"}}, Nothing, {"K4_QUIT_AFTER"}},
    {"quit after control bytes", {{"K4_QUIT_AFTER", "\x01\x7F"}}, Nothing, {"'\\x01\\x7F'"}},
    {"a long value is cut in the message",
     {{"K4_QUIT_AFTER", std::string(500, '7') + "x"}},
     Nothing,
     {std::string(60, '7') + "...'"}},
    {"capture sorted, duplicates dropped, spaces allowed",
     {{"K4_CAPTURE", "9, 1 ,5,5:/d"}},
     [](plat::Seams& s) {
         // '9, 1 ,5,5' becomes {1, 5, 9}: spaces around items are dropped, the frames are sorted,
         // and the repeated 5 is kept once.
         s.captureFrames = {1, 5, 9};
         s.captureDir = "/d";
     },
     {}},
    {"capture folder may hold colons",
     {{"K4_CAPTURE", "3:/a:b/c"}},
     [](plat::Seams& s) {
         // Only the first colon splits frames from folder, so the folder '/a:b/c' keeps its own
         // colons.
         s.captureFrames = {3};
         s.captureDir = "/a:b/c";
     },
     {}},
    {"capture without folder", {{"K4_CAPTURE", "1,5"}}, Nothing, {"K4_CAPTURE: expected"}},
    {"capture empty folder", {{"K4_CAPTURE", "1:"}}, Nothing, {"K4_CAPTURE: no folder"}},
    {"capture bad frame keeps the seam off",
     {{"K4_CAPTURE", "1,x,3:/d"}},
     Nothing,
     {"K4_CAPTURE: not a number: 'x'"}},
    {"capture empty item", {{"K4_CAPTURE", "1,,3:/d"}}, Nothing, {"K4_CAPTURE: not a number: ''"}},
    {"capture frame zero", {{"K4_CAPTURE", "0:/d"}}, Nothing, {"K4_CAPTURE: must be 1 or more"}},
    {"fail skips empty items and spaces",
     {{"K4_FAIL", " thread_create ,,file_write,"}},
     [](plat::Seams& s) {
         // Items are trimmed and empty ones are skipped, so ' thread_create ,,file_write,' gives
         // two steps.
         s.failSteps = {"thread_create", "file_write"};
     },
     {}},
    {"fail names a step no code has: said, the others still fail",
     {{"K4_FAIL", "no_such_step,file_write_slow,Thread_Create"}},
     [](plat::Seams& s) { s.failSteps = {"file_write_slow"}; },
     {"K4_FAIL: no such step: 'no_such_step'", "K4_FAIL: no such step: 'Thread_Create'"}},
    {"fail the copy of one default file, by its name",
     {{"K4_FAIL", "default_copy System.dat,default_copy "}},
     [](plat::Seams& s) { s.failSteps = {"default_copy System.dat"}; },
     {"K4_FAIL: no such step: 'default_copy'"}},
    {"no room for the copy of default, or none left at one file",
     {{"K4_FAIL", "default_copy_full,default_copy_full a.dat,default_copy_fully"}},
     [](plat::Seams& s) {
         // Step names match exactly and by case. 'default_copy_full' and 'default_copy_full a.dat'
         // are known, but 'default_copy_fully' and a bare 'default_copy' are not, and each unknown
         // name adds its own error while the known ones still apply.
         s.failSteps = {"default_copy_full", "default_copy_full a.dat"};
     },
     {"K4_FAIL: no such step: 'default_copy_fully'"}},
    {"showcmd zero", {{"K4_SHOWCMD", "0"}}, [](plat::Seams& s) { s.showCmd = 0; }, {}},
    {"showcmd beyond the show commands", {{"K4_SHOWCMD", "12"}}, Nothing, {"K4_SHOWCMD"}},
    {"editor socket too long",
     {{"K4_EDITOR_SOCKET", "/tmp/" + std::string(103, 's')}},
     Nothing,
     {"K4_EDITOR_SOCKET"}},
    {"editor socket at the limit",
     {{"K4_EDITOR_SOCKET", "/tmp/" + std::string(102, 's')}},
     [](plat::Seams& s) { s.editorSocket = "/tmp/" + std::string(102, 's'); },
     {}},
    {"lose device zero", {{"K4_LOSE_DEVICE", "0"}}, Nothing, {"K4_LOSE_DEVICE"}},
    {"desktop depth 32", {{"K4_DESKTOP_BPP", "32"}}, Nothing, {}},
    {"desktop depth other", {{"K4_DESKTOP_BPP", "24"}}, Nothing, {"K4_DESKTOP_BPP: not 16 or 32"}},
    {"errors of several seams are all kept, the good ones still apply",
     {{"K4_HEADLESS", "1"}, {"K4_QUIT_AFTER", "soon"}, {"K4_LOSE_DEVICE", "-1"}},
     [](plat::Seams& s) { s.headless = true; },
     {"K4_QUIT_AFTER", "K4_LOSE_DEVICE"}},
};

// Each row starts from a default Seams and lets its expect function set the changed fields. The
// number of errors must equal the number of pieces, and error i must contain piece i.
TEST(ParseSeams, Table) {
    for (const SeamsCase& c : kSeamsCases) {
        SCOPED_TRACE(c.name);
        plat::Seams expected;
        c.expect(expected);
        plat::Seams actual = Parse(c.env);
        ExpectSameSeams(actual, expected);
        // Stops the row on a count mismatch, so the loop below never indexes past the end of
        // errors.
        ASSERT_EQ(actual.errors.size(), c.errorPieces.size());
        for (std::size_t i = 0; i < c.errorPieces.size(); ++i)
            EXPECT_NE(actual.errors[i].find(c.errorPieces[i]), std::string::npos)
                << actual.errors[i];
    }
}

class SeamsInForce : public ::testing::Test {
protected:
    // Platform state is reset on both sides of each test, and the seams in force are restored.
    // This keeps anything one test leaves from reaching the next.
    void SetUp() override {
        plat::ResetPlatformState();
        saved = plat::GetSeams();
    }
    void TearDown() override {
        plat::SetSeams(saved);
        plat::ResetPlatformState();
    }
    plat::Seams saved;
};

// FailStep matches a whole step name only, so 'device' does not match 'device_create', and a null
// name gives false.
TEST_F(SeamsInForce, SetSeamsReplacesAndFailStepReadsThem) {
    plat::Seams seams;
    seams.failSteps = {"device_create"};
    plat::SetSeams(seams);
    EXPECT_TRUE(plat::FailStep("device_create"));
    EXPECT_FALSE(plat::FailStep("device"));
    EXPECT_FALSE(plat::FailStep(nullptr));

    // A reference taken earlier stays readable after the seams are replaced.
    const plat::Seams& before = plat::GetSeams();
    plat::SetSeams(plat::Seams{});
    // The earlier reference still reads the old failSteps, while FailStep now consults the new,
    // empty seams.
    EXPECT_EQ(before.failSteps.count("device_create"), 1u);
    EXPECT_FALSE(plat::FailStep("device_create"));
}

// A window procedure that handles nothing. The tests read the queue directly instead of
// dispatching.
plat::LRESULT IgnoreProc(plat::HWND, std::uint32_t, plat::WPARAM, plat::LPARAM) {
    return 0;
}

// The close requests waiting in the calling thread's queue for `window`.
int TakeCloses(plat::HWND window) {
    int closes = 0;
    plat::MSG m;
    // Each message the loop reads is taken off the queue, so the loop drains every message queued
    // for window and counts only the WM_CLOSE among them.
    while (plat::PeekMessage(&m, window, true))
        if (m.message == plat::WM_CLOSE) ++closes;
    return closes;
}

// With quitAfter = 3, the AdvanceFrame that ends frame 3 posts one WM_CLOSE, so five frames give
// {0, 0, 1, 0, 0}. The first TakeCloses drains whatever was queued before the count starts.
TEST_F(SeamsInForce, QuitAfterPostsOneCloseAfterItsFrame) {
    plat::Seams seams;
    seams.quitAfter = 3;
    plat::SetSeams(seams);
    plat::ResetFrames();
    plat::HWND window = plat::CreateWindow(IgnoreProc);
    plat::SetMainWindow(window);
    TakeCloses(window);

    std::vector<int> closesPerFrame;
    for (int i = 0; i < 5; ++i) {
        plat::AdvanceFrame();
        closesPerFrame.push_back(TakeCloses(window));
    }
    EXPECT_EQ(closesPerFrame, (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(plat::FrameCount(), 5u);

    // After a reset the count starts again, and so does the close.
    plat::ResetFrames();
    EXPECT_EQ(plat::FrameCount(), 0u);
    for (int i = 0; i < 3; ++i) plat::AdvanceFrame();
    EXPECT_EQ(TakeCloses(window), 1);

    plat::SetMainWindow(nullptr);
    plat::DestroyWindow(window);
}

// When frame 1 ends there is no main window, so the close is held rather than dropped. It is
// posted on a later present once a window is set.
TEST_F(SeamsInForce, QuitAfterWaitsForAMainWindowInsteadOfLosingTheClose) {
    plat::Seams seams;
    seams.quitAfter = 1;
    plat::SetSeams(seams);
    plat::ResetFrames();
    plat::SetMainWindow(nullptr);
    plat::AdvanceFrame();

    plat::HWND window = plat::CreateWindow(IgnoreProc);
    plat::SetMainWindow(window);
    TakeCloses(window);
    plat::AdvanceFrame();
    plat::AdvanceFrame();
    EXPECT_EQ(TakeCloses(window), 1);

    plat::SetMainWindow(nullptr);
    plat::DestroyWindow(window);
}

TEST_F(SeamsInForce, WithoutQuitAfterNoCloseIsPosted) {
    plat::SetSeams(plat::Seams{});
    plat::ResetFrames();
    plat::HWND window = plat::CreateWindow(IgnoreProc);
    plat::SetMainWindow(window);
    TakeCloses(window);
    // Fifty frames go by without a quitAfter, and still no close is posted.
    for (int i = 0; i < 50; ++i) plat::AdvanceFrame();
    EXPECT_EQ(TakeCloses(window), 0);
    plat::SetMainWindow(nullptr);
    plat::DestroyWindow(window);
}

// One parsed line of the frame-times file: the frame number and two clock readings in nanoseconds.
struct FrameTimeLine {
    std::uint32_t frame = 0;
    std::uint64_t wallNs = 0;
    std::uint64_t cpuNs = 0;
};

// The lines of a frame-times file; a line that does not read back whole fails the test.
std::vector<FrameTimeLine> ReadFrameTimes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string all = text.str();
    // A file that is not empty must end with a newline, so a last line cut short is caught.
    EXPECT_TRUE(all.empty() || all.back() == '\n') << "a last line without its line end";
    std::vector<FrameTimeLine> lines;
    std::istringstream in(all);
    for (std::string line; std::getline(in, line);) {
        FrameTimeLine l;
        char rest = 0;
        // The trailing %c matches only if something follows cpu_ns, which raises the count to 4. A
        // count of exactly 3 means the line ended right after the CPU time; for example, 'frame=2
        // wall_ns=10 cpu_ns=7' reads 3.
        const int read =
            std::sscanf(line.c_str(), "frame=%" SCNu32 " wall_ns=%" SCNu64 " cpu_ns=%" SCNu64 "%c",
                        &l.frame, &l.wallNs, &l.cpuNs, &rest);
        EXPECT_EQ(read, 3) << line;
        lines.push_back(l);
    }
    return lines;
}

// Spends `ns` of the process's CPU time.
void Spin(std::uint64_t ns) {
    // Busy-waits on the process CPU clock, because sleeping would not advance CPU time.
    const std::uint64_t until = plat::ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID) + ns;
    while (plat::ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID) < until) {
    }
}

// Only frameTimesPath is set, so no quit frame is reached and CloseFrameTimes writes out the
// lines. 300 frames check that numbering starts at 1 and that neither clock goes backwards.
TEST_F(SeamsInForce, FrameTimesAreOneLinePerFrameInOrderOnTheRealClocks) {
    TempDir dir;
    plat::Seams seams;
    seams.frameTimesPath = dir.path + "/frames.txt";
    plat::SetSeams(seams);
    plat::ResetFrames();
    // More frames than one write holds, so that the lines cross a write.
    constexpr int kFrames = 300;
    constexpr std::uint64_t kSpinNs = 100000;
    const std::uint64_t wallBefore = plat::ClockNanoseconds(CLOCK_MONOTONIC);
    const std::uint64_t cpuBefore = plat::ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int i = 0; i < kFrames; ++i) {
        // Spins before the presents at i = 50, 150 and 250. The first spin falls between frame
        // 50's line and frame 51's, which are lines[49] and lines[50].
        if (i % 100 == 50) Spin(kSpinNs);
        plat::AdvanceFrame();
    }
    const std::uint64_t wallAfter = plat::ClockNanoseconds(CLOCK_MONOTONIC);
    const std::uint64_t cpuAfter = plat::ClockNanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    plat::CloseFrameTimes();

    const std::vector<FrameTimeLine> lines = ReadFrameTimes(seams.frameTimesPath);
    // Stops here on a wrong count, so the loop never indexes past the lines read.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFrames));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].frame, i + 1);
        if (i == 0) continue;
        EXPECT_GE(lines[i].wallNs, lines[i - 1].wallNs);
        EXPECT_GE(lines[i].cpuNs, lines[i - 1].cpuNs);
    }
    // The times are the monotonic clock and the process's CPU time, taken as each frame came.
    EXPECT_GE(lines.front().wallNs, wallBefore);
    EXPECT_LE(lines.back().wallNs, wallAfter);
    EXPECT_GE(lines.front().cpuNs, cpuBefore);
    EXPECT_LE(lines.back().cpuNs, cpuAfter);
    // The CPU spent between frames 50 and 51 shows there.
    EXPECT_GE(lines[50].cpuNs - lines[49].cpuNs, kSpinNs);
}

// Lines wait in memory, so that a frame costs no write, until the quit frame: from there each
// is written as it comes, since the run may end by _exit at any moment. A new run (a reset)
// starts the file anew.
TEST_F(SeamsInForce, FrameTimesAreWrittenFromTheQuitFrameOnAndEachRunStartsAnew) {
    // With quitAfter = 3, frames 1 and 2 stay in memory and the file holds 0 lines after each. At
    // frame 3 all three waiting lines are written, and then one more per present, giving {0, 0, 3,
    // 4, 5}.
    TempDir dir;
    plat::Seams seams;
    seams.frameTimesPath = dir.path + "/frames.txt";
    seams.quitAfter = 3;
    plat::SetSeams(seams);
    plat::ResetFrames();
    std::vector<std::size_t> written;
    for (int i = 0; i < 5; ++i) {
        plat::AdvanceFrame();
        written.push_back(ReadFrameTimes(seams.frameTimesPath).size());
    }
    EXPECT_EQ(written, (std::vector<std::size_t>{0, 0, 3, 4, 5}));

    // ResetFrames starts the file anew for the new run. FlushFrameTimes then writes frame 1's
    // waiting line, although quitAfter is not reached.
    plat::ResetFrames();
    plat::AdvanceFrame();
    plat::FlushFrameTimes();
    const std::vector<FrameTimeLine> lines = ReadFrameTimes(seams.frameTimesPath);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].frame, 1u);
}

// A path that cannot be opened is reported once on stderr, however many frames are flushed, and
// frames keep counting. The message is matched up to its opening parenthesis, and what follows is
// not checked.
TEST_F(SeamsInForce, FrameTimesToAFileThatCannotBeMadeAreSaidOnceAndPlayGoesOn) {
    TempDir dir;
    plat::Seams seams;
    seams.frameTimesPath = dir.path + "/no such folder/frames.txt";
    plat::SetSeams(seams);
    plat::ResetFrames();
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) plat::AdvanceFrame();
    plat::FlushFrameTimes();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(plat::FrameCount(), 3u);
    const std::string expected =
        "kestrune4: K4_FRAME_TIMES: cannot open " + seams.frameTimesPath + " (";
    ASSERT_NE(said.find(expected), std::string::npos) << said;
    // Searching again from just past the first match finds nothing, so the message appears exactly
    // once.
    EXPECT_EQ(said.find(expected, said.find(expected) + 1), std::string::npos) << said;
}

}  // namespace
