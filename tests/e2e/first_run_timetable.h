// The sample game's first run as the story tests play it, frame by frame: the title's new
// game, four steps east on the map to the forest and its "take it on", then the forest walked
// to the right, the spikes jumped and the pit not, and the continue menu that follows the fall.
#pragma once

namespace e2e::first_run {

constexpr int kNewGame = 20;
constexpr int kFirstStep = 50;
constexpr int kTakeItOn = 70;
// Right is held from the start of play; the spikes are jumped.
constexpr int kPlayFrom = 175;
constexpr int kSpikeJump = kPlayFrom + 136;
// Right is let go while the hero falls.
constexpr int kReleaseRight = 455;
// The continue menu is up from this frame.
constexpr int kContinueMenu = 479;

}  // namespace e2e::first_run
