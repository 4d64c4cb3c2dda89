// What a person sees of every piece that waits for them in a real window: the screen's pixels
// over the piece, read from the root window, hold its text, and are what the piece drew. The
// piece's own window is not enough: it may hold the drawn text while the screen shows a black
// or empty box, whose keys work but whose question nobody can read.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/real_pieces.h"
#include "e2e/x_input.h"

namespace {

// How a window's area looks: its most common colour (the background), the share of pixels
// that stand out from it (text, the edges of buttons and fields), and the share equal to what
// the window holds itself.
struct Look {
    std::uint32_t background = 0;
    double standingOut = 0;
    double asDrawn = 0;
    bool onScreen = false;
};

// A pixel stands out from the background when its channels differ by more than this in sum:
// antialiased text and button edges do; the noise of a gradient does not.
constexpr int kStandOut = 96;

int Distance(std::uint32_t a, std::uint32_t b) {
    int sum = 0;
    for (int shift : {0, 8, 16})
        sum +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

Look LookAt(unsigned long window) {
    Look look;
    const std::vector<std::uint32_t> screen = xinput::PixelsOnScreen(window, nullptr);
    const std::vector<std::uint32_t> own = xinput::PixelsOwn(window);
    if (screen.empty() || screen.size() != own.size()) return look;
    look.onScreen = true;
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : screen) ++counts[p];
    std::size_t most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            most = count;
            look.background = colour;
        }
    std::size_t out = 0, same = 0;
    for (std::size_t i = 0; i < screen.size(); ++i) {
        if (Distance(screen[i], look.background) > kStandOut) ++out;
        if (screen[i] == own[i]) ++same;
    }
    look.standingOut = static_cast<double>(out) / screen.size();
    look.asDrawn = static_cast<double>(same) / screen.size();
    return look;
}

// A box drawn on the screen: not black, with text standing out from its background, and
// showing what the window drew (a caret that blinks between the two reads may differ).
bool Painted(const Look& look) {
    return look.onScreen && look.background != 0 && look.standingOut >= 0.005 &&
           look.asDrawn >= 0.98;
}

std::string Describe(const Look& look) {
    std::ostringstream s;
    if (!look.onScreen) return "not wholly on the screen";
    s << "background #" << std::hex << look.background << std::dec << ", " << look.standingOut * 100
      << " % standing out, " << look.asDrawn * 100 << " % as the window drew it";
    return s.str();
}

class RealPiecePainted : public real_pieces::RealPiece {
protected:
    // Waits until the window shows on the screen as drawn, or the limit of a step passes.
    void ExpectPainted(unsigned long window, const std::string& what) {
        ASSERT_NE(window, 0u) << what;
        Look look;
        WaitFor([&] {
            look = LookAt(window);
            if (Painted(look)) return true;
            usleep(50000);
            return false;
        });
        EXPECT_TRUE(Painted(look)) << what << ": " << Describe(look);
    }
};

TEST_P(RealPiecePainted, ItsTextIsOnTheScreen) {
    OpenPiece([&](unsigned long chooser) { ExpectPainted(chooser, "the save chooser"); });
    if (!HasFatalFailure()) {
        ASSERT_FALSE(Ended()) << "the piece did not wait";
        ExpectPainted(PieceWindow(), GetParam().name);
    }
    if (first_ > 0) {
        kill(first_, SIGTERM);
        project.Collect(first_, 60, "first.txt");
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, RealPiecePainted, ::testing::ValuesIn(real_pieces::kModalCases),
                         [](const ::testing::TestParamInfo<real_pieces::ModalCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
