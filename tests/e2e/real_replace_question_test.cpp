// The replace question of the replay save chooser as a person meets it: the shipped player
// (launcher and core) started in a game folder on a desktop with a window manager, F1 pressed
// in play and a name typed twice through the X server, and the screen read as a screenshot
// tool reads it (xwd over the root window), which composes every window in the root's visual.
// The same session has no session bus and no settings back end chosen for it, as a desktop
// without one has: nothing of GLib may complain on stderr.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "e2e/real_shell_fixture.h"
#include "e2e/x_input.h"
#include "player_harness.h"

namespace {

// The distinct colours a screenshot of the whole screen (xwd -root) holds over a rectangle;
// -1 when no screenshot could be taken.
int ColoursOnScreenshot(const xinput::Geometry& area) {
    FILE* pipe = popen("xwd -root -silent", "r");
    if (!pipe) return -1;
    std::string bytes;
    char buffer[65536];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
    pclose(pipe);
    if (bytes.size() < 100) return -1;
    // The header: 25 big-endian 32-bit fields, the window's name up to its size, the colours.
    const auto field = [&](int i) {
        std::uint32_t v = 0;
        for (int b = 0; b < 4; ++b) v = v << 8 | static_cast<unsigned char>(bytes[i * 4 + b]);
        return v;
    };
    const std::uint32_t headerSize = field(0), width = field(4), height = field(5);
    const std::uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const std::uint32_t colours = field(19);
    const std::size_t pixels = headerSize + std::size_t{colours} * 12;
    const std::uint32_t pixelBytes = bitsPerPixel / 8;
    if ((pixelBytes != 3 && pixelBytes != 4) ||
        bytes.size() < pixels + std::size_t{bytesPerLine} * height || area.x < 0 || area.y < 0 ||
        area.x + area.width > static_cast<int>(width) ||
        area.y + area.height > static_cast<int>(height)) {
        std::fprintf(stderr, "unreadable screenshot: %zu bytes, %ux%u, %u bits a pixel\n",
                     bytes.size(), width, height, bitsPerPixel);
        return -1;
    }
    std::set<std::uint32_t> seen;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            const char* p = bytes.data() + pixels + std::size_t{bytesPerLine} * y + x * pixelBytes;
            std::uint32_t v = 0;
            for (std::uint32_t b = 0; b < pixelBytes; ++b)
                v |= std::uint32_t{static_cast<unsigned char>(
                         p[byteOrder == 0 ? b : pixelBytes - 1 - b])}
                     << (8 * b);
            seen.insert(v & 0xFFFFFF);
        }
    return static_cast<int>(seen.size());
}

// The names in a folder, for a failure's message.
std::string Listing(const std::string& folder) {
    std::string names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names += entry.path().filename().string() + " ";
    return names.empty() ? "nothing" : names;
}

// A box's size (a box of three short lines is some 250x110): the chooser is larger, the
// game's window 640x480.
bool BoxSized(const xinput::Geometry& g) {
    return g.width >= 200 && g.width <= 800 && g.height >= 60 && g.height <= 300;
}

class RealReplaceQuestion : public real_shell::RealShell {
protected:
    std::vector<unsigned long> Windows() const { return xinput::WindowsOfProcess(pid_); }
    // The player's window other than the game's (the chooser, or the question over it), or 0.
    unsigned long Box() const { return OtherWindow(game_); }
    // F1 in play opens the save chooser. The game reads F1 as a held key once a frame, so it
    // is held until the chooser shows, however late a loaded machine brings that frame or the
    // chooser; pressed again, with the keyboard given back to the game, it would take the
    // keyboard from a chooser that was on its way.
    bool OpenChooser() {
        if (!xinput::HasFocus(game_)) xinput::Focus(game_);
        if (!WaitFor([&] { return xinput::HasFocus(game_); })) return false;
        xinput::Press("F1");
        const bool shown = WaitFor([&] { return Box() != 0; });
        xinput::Release("F1");
        return shown;
    }
    // Keys go to the box once the window manager has given it the keyboard, not before.
    bool BoxTakesKeys() {
        return WaitFor([&] {
            const unsigned long box = Box();
            return box != 0 && xinput::HasFocus(box);
        });
    }
    // Types the name over the proposed one's stem (the chooser selects it), or over the whole
    // field cleared first with Ctrl+A, and presses Return.
    bool SaveAs(const std::string& name, bool clearField = false) {
        if (!BoxTakesKeys()) return false;
        if (clearField) xinput::Tap("a", true);
        xinput::Type(name);
        xinput::Tap("Return");
        return true;
    }
    // The player's windows and their sizes, for a failure's message.
    std::string WindowSizes() const {
        std::string text;
        for (unsigned long w : Windows()) {
            xinput::Geometry g;
            xinput::GetGeometry(w, &g);
            text += " " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                    (xinput::HasFocus(w) ? " (focus)" : "");
        }
        return text;
    }
    // A box over the chooser (the replace question, or a message box), or 0.
    unsigned long Question() const {
        xinput::Geometry where;
        for (unsigned long w : Windows())
            if (w != game_ && xinput::GetGeometry(w, &where) && BoxSized(where)) return w;
        return 0;
    }
    // After Return in the chooser: the box that came over it (0 when the chooser ended instead).
    unsigned long BoxOverChooser() const {
        unsigned long box = 0;
        WaitFor([&] { return (box = Question()) != 0 || Box() == 0; });
        return box;
    }
    // Closes the game through the window manager's close box and collects the run. The game
    // drops a close that comes while a chooser is still ending (its modal scope lasts a moment
    // after the chooser left the screen), as it drops one during the chooser: a person who
    // sees nothing happen clicks again, and so does this.
    PlayerResult Close() {
        WaitFor(
            [&] {
                xinput::RequestClose(game_);
                return WaitFor([&] { return Ended(); }, 3000);
            },
            real_shell::kStartMs);
        return Finish();
    }
    unsigned long game_ = 0;
};

// Which file a path names, and what it holds.
struct FileState {
    ino_t inode = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, PlayerProject::ReadFile(path)};
}

TEST_F(RealReplaceQuestion, ItIsOnTheScreenshotAndNothingWarns) {
    ASSERT_TRUE(project.Make(kDD32Window));
    const std::string stderrPath = project.Path("stderr.txt");
    PlayerRun run;
    run.stage = "data\\stg4\\test-replay.stg4";
    run.command = K4_PLAYER_COMMAND;
    run.stderrPath = stderrPath;
    // A person's shell: a real window on the real clock, no session bus, no settings back end.
    run.env = {{"K4_HEADLESS", "0"}, {"K4_CLOCK", "real"}};
    run.unsetEnv = {"DBUS_SESSION_BUS_ADDRESS", "GSETTINGS_BACKEND", "G_DEBUG"};
    Start(run);
    game_ = GameWindow();
    ASSERT_NE(game_, 0u) << "no window";

    ASSERT_TRUE(OpenChooser()) << "F1 opened no chooser";
    ASSERT_TRUE(SaveAs("qq")) << "the chooser never took the keyboard";
    ASSERT_TRUE(WaitFor([&] { return Box() == 0; })) << "the chooser stayed after Return";
    const std::string saved = project.Path("user_data/rpl4/qq.rpl4_747");
    // The save is synced to the disk before its name is given to it.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }))
        << "the first save wrote no qq.rpl4_747; there: "
        << Listing(project.Path("user_data/rpl4"));

    ASSERT_TRUE(OpenChooser()) << "F1 opened no chooser the second time";
    ASSERT_TRUE(SaveAs("qq")) << "the second chooser never took the keyboard";
    const unsigned long question = BoxOverChooser();
    ASSERT_NE(question, 0u) << "the replace question never showed";
    xinput::Geometry where;

    // Painted as the screenshot tool counts it: text and buttons give many colours, an
    // empty box one. A person reads it within seconds; the bound only spares a loaded machine.
    int colours = -1;
    WaitFor(
        [&] {
            xinput::GetGeometry(question, &where);
            colours = ColoursOnScreenshot(where);
            if (colours >= 8) return true;
            usleep(250000);
            return false;
        },
        20000);
    std::printf("question %dx%d: %d colour(s) on the screenshot: %s\n", where.width, where.height,
                colours, colours >= 8 ? "PAINTED" : "BLACK");
    EXPECT_GE(colours, 8) << "the question is not on the screenshot";

    // Cancel keeps the old file; then the chooser is cancelled and the player closed.
    ASSERT_TRUE(WaitFor([&] { return xinput::HasFocus(question); }))
        << "the question never took the keyboard";
    xinput::Tap("Escape");
    ASSERT_TRUE(WaitFor([&] { return Windows().size() == 2; })) << "Escape left the question";
    ASSERT_TRUE(BoxTakesKeys()) << "the chooser did not take the keyboard back";
    xinput::Tap("Escape");
    ASSERT_TRUE(WaitFor([&] { return Windows().size() == 1; })) << "Escape left the chooser";
    const PlayerResult result = Close();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0);

    const std::string err = PlayerProject::ReadFile(stderrPath);
    for (const char* mark : {"-WARNING **", "-CRITICAL **", "dconf"})
        EXPECT_EQ(err.find(mark), std::string::npos) << "stderr of a session without a bus:\n"
                                                     << err;
}

}  // namespace

namespace {

// A person clears the name field (Ctrl+A) and types a name of the saved replay as the game
// folder reads names: in another case, with or without the extension. Each brings the
// question; Escape keeps the file, the same file byte for byte, and the chooser; Replace
// writes it. A name too long for the game's paths brings a box that says so, and the chooser
// stays: nothing is written, and nothing goes without a word.
TEST_F(RealReplaceQuestion, EveryNameOfTheFileAsksAndATooLongOneIsRefused) {
    ASSERT_TRUE(project.Make(kDD32Window));
    PlayerRun run;
    run.stage = "data\\stg4\\test-replay.stg4";
    run.command = K4_PLAYER_COMMAND;
    Start(run);
    game_ = GameWindow();
    ASSERT_NE(game_, 0u) << "no window";
    const std::string folder = project.Path("user_data/rpl4");
    const std::string saved = folder + "/qq.rpl4_747";
    ASSERT_TRUE(OpenChooser()) << "F1 opened no chooser";
    ASSERT_TRUE(SaveAs("qq", true)) << "the chooser never took the keyboard";
    ASSERT_TRUE(WaitFor([&] { return Box() == 0; })) << "the chooser stayed after Return";
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }))
        << "the first save wrote no qq.rpl4_747; there: " << Listing(folder);

    // Each case ends with the chooser closed, so that a failed one leaves the next its start.
    const auto asksKeepsAndReplaces = [&](const std::string& name) {
        const FileState before = StateOf(saved);
        ASSERT_TRUE(OpenChooser()) << "F1 opened no chooser";
        ASSERT_TRUE(SaveAs(name, true)) << "the chooser never took the keyboard";
        unsigned long question = BoxOverChooser();
        ASSERT_NE(question, 0u) << (Box() == 0 ? "the chooser ended" : "the chooser stayed")
                                << " without a question; qq.rpl4_747 "
                                << (StateOf(saved) == before ? "kept" : "REPLACED")
                                << "; there: " << Listing(folder);
        ASSERT_TRUE(WaitFor([&] { return xinput::HasFocus(question); }))
            << "the question never took the keyboard";
        xinput::Tap("Escape");
        ASSERT_TRUE(WaitFor([&] { return Question() == 0; })) << "Escape left the question";
        ASSERT_NE(Box(), 0u) << "Escape on the question ended the chooser";
        EXPECT_EQ(StateOf(saved), before) << "Escape did not keep qq.rpl4_747 as it was";
        // Return again, and Replace (the question's default).
        ASSERT_TRUE(BoxTakesKeys()) << "the chooser did not take the keyboard back";
        xinput::Tap("Return");
        question = BoxOverChooser();
        ASSERT_NE(question, 0u) << "no question the second time";
        ASSERT_TRUE(WaitFor([&] { return xinput::HasFocus(question); }))
            << "the second question never took the keyboard";
        xinput::Tap("Return");
        ASSERT_TRUE(WaitFor([&] { return Box() == 0; })) << "the chooser stayed after Replace"
                                                         << "; windows:" << WindowSizes();
        EXPECT_TRUE(WaitFor([&] { return StateOf(saved).inode != before.inode; }))
            << "Replace wrote no new qq.rpl4_747";
        EXPECT_EQ(Listing(folder), "qq.rpl4_747 ") << "a file beside the one replaced";
    };
    for (const char* name : {"QQ", "qq.RPL4_747", "qq"}) {
        SCOPED_TRACE(std::string("typed ") + name);
        asksKeepsAndReplaces(name);
        if (Box() != 0) xinput::Tap("Escape");
        ASSERT_TRUE(WaitFor([&] { return Box() == 0; }))
            << "a chooser or a box stayed; windows:" << WindowSizes();
    }

    const FileState before = StateOf(saved);
    ASSERT_TRUE(OpenChooser()) << "F1 opened no chooser for the long name";
    ASSERT_TRUE(SaveAs(std::string(240, 'c'), true)) << "the chooser never took the keyboard";
    const unsigned long box = BoxOverChooser();
    EXPECT_NE(box, 0u) << "a name of 240 letters: "
                       << (Box() == 0 ? "the chooser ended" : "the chooser stayed")
                       << ", no box came; there: " << Listing(folder);
    if (box != 0) {
        ASSERT_TRUE(WaitFor([&] { return xinput::HasFocus(box); }))
            << "the box never took the keyboard";
        xinput::Tap("Return");
        ASSERT_TRUE(WaitFor([&] { return Question() == 0; })) << "Return left the box";
        ASSERT_NE(Box(), 0u) << "the chooser went with the box";
        ASSERT_TRUE(BoxTakesKeys()) << "the chooser did not take the keyboard back";
        xinput::Tap("Escape");
        ASSERT_TRUE(WaitFor([&] { return Box() == 0; })) << "Escape left the chooser";
    }
    EXPECT_EQ(Listing(folder), "qq.rpl4_747 ");
    EXPECT_EQ(StateOf(saved), before);
    const PlayerResult result = Close();
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
