// The player's window on a desktop with a window manager (tests/e2e/desktop-run starts an X
// server of a given screen size with one): it opens centred with its whole frame on the
// screen, and every later start puts the frame back where the last close left it, also after
// the window manager moved it; a sizable window keeps a 640 x 480 client. Without a window
// manager the tests skip (the frame is the window manager's).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "e2e/real_shell_fixture.h"

namespace {

using namespace shell_checks;

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Frame& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << f.width << "x" << f.height << " at " << f.x << "," << f.y;
}

class RealDesktop : public real_shell::RealShell {
protected:
    void SetUp() override {
        RealShell::SetUp();
        if (IsSkipped()) return;
        if (!xinput::WindowManagerRuns())
            GTEST_SKIP()
                << "no window manager (scripts/test runs this under tests/e2e/desktop-run)";
        xinput::ScreenSize(&screenW_, &screenH_);
    }

    // The window's outer frame once the window manager has framed it and it stands still.
    static bool SettledFrame(unsigned long window, Frame* out) {
        Frame last{};
        for (int i = 0; i < 3000; ++i) {
            xinput::Geometry g;
            xinput::Extents e;
            if (xinput::GetGeometry(window, &g) && xinput::FrameExtents(window, &e) && e.top > 0) {
                const Frame now{g.x - e.left, g.y - e.top, g.width + e.left + e.right,
                                g.height + e.top + e.bottom};
                if (now == last) {
                    *out = now;
                    return true;
                }
                last = now;
            }
            usleep(50000);
        }
        return false;
    }

    // Starts the player, waits for its framed window and returns the frame.
    Frame StartAndFrame(unsigned long* window) {
        Start(PlayerRun{});
        *window = GameWindow();
        Frame frame{};
        EXPECT_NE(*window, 0u) << "no window";
        if (*window) {
            EXPECT_TRUE(SettledFrame(*window, &frame)) << "the frame never settled";
        }
        return frame;
    }

    // x and y of Window.dat.
    std::pair<int, int> SavedCorner() const {
        const std::string bytes = PlayerProject::ReadFile(project.Path("user_data/Window.dat"));
        auto i32 = [&](std::size_t at) {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i)))
                     << (8 * i);
            return static_cast<int>(v);
        };
        return {i32(8), i32(12)};
    }

    int screenW_ = 0, screenH_ = 0;
};

TEST_F(RealDesktop, OpensCentredOnTheScreenAndReopensWhereItWasClosed) {
    ASSERT_TRUE(project.Make(kD3D32Window));
    Frame first{};
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        unsigned long window = 0;
        const Frame frame = StartAndFrame(&window);
        ASSERT_NE(window, 0u);
        if (run == 0) {
            first = frame;
            // Centred as the window library measures its frame: within a few dots of the
            // real frame's centre, and the whole frame with its close box on the screen.
            EXPECT_NEAR(frame.x, (screenW_ - frame.width) / 2, 4) << frame;
            EXPECT_NEAR(frame.y, (screenH_ - frame.height) / 2, 4) << frame;
            EXPECT_GE(frame.x, 0);
            EXPECT_GE(frame.y, 0);
            EXPECT_LE(frame.x + frame.width, screenW_) << frame;
            EXPECT_LE(frame.y + frame.height, screenH_) << frame;
        } else {
            EXPECT_EQ(frame, first);
        }
        CloseInOrder(window);
        EXPECT_EQ(SavedCorner(), std::make_pair(first.x, first.y));
    }
}

TEST_F(RealDesktop, AWindowTheWindowManagerMovedReopensWhereItWasLeft) {
    ASSERT_TRUE(project.Make(kDD32Window));
    unsigned long window = 0;
    const Frame opened = StartAndFrame(&window);
    ASSERT_NE(window, 0u);
    xinput::Move(window, opened.x / 2 + 7, opened.y / 2 + 5);
    Frame moved{};
    ASSERT_TRUE(WaitFor([&] { return SettledFrame(window, &moved) && !(moved == opened); }))
        << "the window manager did not move it";
    CloseInOrder(window);
    EXPECT_EQ(SavedCorner(), std::make_pair(moved.x, moved.y));
    const Frame reopened = StartAndFrame(&window);
    EXPECT_EQ(reopened, moved);
    CloseInOrder(window);
}

TEST_F(RealDesktop, ASizableWindowKeepsA640By480Client) {
    ASSERT_TRUE(project.Make(kD3D32Sizable));
    const std::string file = project.Path("user_data/Window.dat");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("start " + std::to_string(run + 1));
        unsigned long window = 0;
        const Frame frame = StartAndFrame(&window);
        ASSERT_NE(window, 0u);
        EXPECT_TRUE(WaitFor([&] { return HasSize(window, 640, 480); }))
            << GeometryOf(window).width << " x " << GeometryOf(window).height;
        CloseInOrder(window);
        EXPECT_EQ(PlayerProject::ReadFile(file), PlacementBytes(frame.x, frame.y, 640, 480, 0));
    }
}

}  // namespace
