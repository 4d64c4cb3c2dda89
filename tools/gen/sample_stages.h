// The common palette, the world map and the stages of the sample game.
#pragma once

#include <initializer_list>
#include <string>

#include "data/database/anime_records.h"
#include "data/project/stage_record.h"

namespace gen {

// The columns of the forest stages' goals (the character that clears the stage when the hero
// reaches it), on the floor row 12.
inline constexpr int kForestGoalColumn = 37;
inline constexpr int kForest2GoalColumn = 27;
// The animation set of the goals: the basic animations without the change of look that
// marks an invincible character (the goals are invincible so that nothing takes them away).
inline constexpr int kGoalAnimeSet = 2;
// The jumps the forests and the cave ask for: spikes set in the floor at a column (a pit one
// block wide with the spikes at its bottom, which kill the hero who falls in), and a pit of
// one column.
inline constexpr int kForestSpikeColumn = 14;
inline constexpr int kForestPitColumn = 20;
inline constexpr int kForest2SpikeColumn = 11;
inline constexpr int kForest2PitColumn = 17;
inline constexpr int kCaveSpikeColumn = 14;

// The show stage: the walker shows hit effect 1 on itself, after kShowPauseTenths the same
// effect at kShowEffectScale % in the screen's centre (the game waits for it), after another
// pause picture kShowPicture at kShowPictureScale % with ID kShowPictureId, which it closes
// kShowPictureTenths later; then it starts again. The stage is made from `stage`, a sample
// stage with the walker in palette entry 2.
inline constexpr int kShowPauseTenths = 10;
inline constexpr int kShowEffectScale = 300;
inline constexpr int kShowPicture = 1;
inline constexpr int kShowPictureScale = 200;
inline constexpr int kShowPictureId = 7;
inline constexpr int kShowPictureTenths = 20;
cEdStage MakeShowStage(cEdStage stage);

// What the items' lists of the hits and the blocks stage add: the coin to the score, the
// spring to the hero's HP, the item block's bell to the score.
inline constexpr int kHitsCoinScore = 50;
inline constexpr int kHitsSpringHp = 1;
inline constexpr int kBlocksBellScore = 10;

// The parts of a sample stage for the stages written in files of their own: a stage of the
// editor's defaults `width` blocks wide with its palettes filled (the hero is entry 1 of the
// character palette), the frame of floor and walls and two backgrounds; a placed copy of
// palette entry `index` at block (x, y).
// `pits` are columns left open in the floor. The goal (a character of the hero's side that
// clears the stage when the hero comes near) is added on the floor row at `column`.
inline constexpr int kSampleHero = 1;
inline constexpr int kSampleWalker = 2;
inline constexpr int kSampleFlyer = 3;
inline constexpr int kSampleFloor = 1;
inline constexpr int kSampleCoin = 1;
inline constexpr int kSampleHeart = 2;
cEdStage WalledSampleStage(int width, const char* text, int backgroundVariant,
                           std::initializer_list<int> pits = {});
void PlaceSampleChara(cEdStage& stage, int index, int x, int y);
void PlaceSampleItem(cEdStage& stage, int index, int x, int y);
void PlaceSampleBlock(cEdStage& stage, int index, int x, int y);
cEdStage WithSampleGoal(cEdStage stage, int column);

// The story after the forests. The cave ends at a goal at kCaveGoalColumn; a hermit at
// kCaveHermitColumn tells the hero, as it comes near, what the cave is for. Its clear sets
// switch kCastleSwitch, which opens the castle: one screen where a boss of kCastleBossHp HP at
// kCastleBossColumn speaks (the game waits kCastleTalkTenths for it and for the hero's answer),
// then walks and fires; defeated, it leaves the crown it carries to the hero, whose taking
// clears the story's last stage. The castle's hero shoots on button 2 and swings the sword on
// button 3.
inline constexpr int kCaveGoalColumn = 17;
inline constexpr int kCaveHermitColumn = 5;
inline constexpr int kCaveHermitGraphic = 6;
inline constexpr int kCaveHermitTenths = 25;
inline constexpr int kCastleSwitch = 5;
inline constexpr int kCastleWidth = 20;
inline constexpr int kCastleHeroColumn = 4;
inline constexpr int kCastleBossColumn = 14;
inline constexpr int kCastleBossGraphic = 7;
inline constexpr int kCastleBossHp = 6;
inline constexpr int kCastleTalkTenths = 20;
cEdStage MakeStoryCave(cEdStage cave);
cEdStage MakeCastleStage();

// The challenge stages c01-1 to c0N-1, one screen of kChallengeWidth blocks each with the
// goal at kChallengeGoalColumn and kChallengeTimeLimit seconds to reach it: 1 a walk past a
// walker, 2 a pit to jump, 3 a ledge to climb.
inline constexpr int kChallengeStageCount = 3;
inline constexpr int kChallengeTimeLimit = 60;
inline constexpr int kChallengeWidth = 20;
inline constexpr int kChallengeGoalColumn = 17;
// Challenge 2's pit, one column wide.
inline constexpr int kChallengePitColumn = 9;
// Challenge 3's ledge, a row of blocks over the way (two blocks above the floor, higher than
// the hero's jump rises), and the step of one block against the left wall, behind the hero's
// start, from which a jump reaches the ledge. The yellow gem and the coin lie on the ledge at
// its far end.
inline constexpr int kChallengeLedgeRow = 11;
inline constexpr int kChallengeLedgeFirst = 3;
inline constexpr int kChallengeLedgeLast = 11;
inline constexpr int kChallengeStepColumn = 1;
inline constexpr int kChallengeGemColumn = 9;
inline constexpr int kChallengeCoinColumn = 11;
cEdStage MakeChallengeStage(int number);

// The power stage ("test-power", sample_power_stage.cpp), one screen wide, the hero at column
// 2 and everything else on the floor row 12: the power-up, the box, the switch and the goal
// item at their columns. The power-up gives the hero character graphic kPowerHeroGraphic (a
// person's row of the character sheet),
// animation set kPowerAnimeSet, sound kPowerSound, kPowerHpAdded more HP (and maximum HP) and
// the dash; the switch's three flashes last kPowerFlashTenths each, its tint grows over
// kPowerTintTenths.
inline constexpr int kPowerWidth = 20;
inline constexpr int kPowerUpColumn = 5;
inline constexpr int kPowerBoxColumn = 7;
inline constexpr int kPowerSwitchColumn = 10;
inline constexpr int kPowerGoalColumn = 18;
inline constexpr int kPowerHeroGraphic = 5;
inline constexpr int kPowerAnimeSet = 1;
inline constexpr int kPowerSound = 2;
inline constexpr int kPowerHpAdded = 5;
inline constexpr int kPowerFlashTenths = 3;
inline constexpr int kPowerTintTenths = 5;
cEdStage MakePowerStage();
// The power-up's animation set: the basic animations at twice their pace.
void FillPowerAnimations(cEdAnimeSet& set);

// The talk stage (test-talk): a signpost at kTalkSignColumn speaks to the hero (column 2)
// once it comes within kTalkReachHbl half blocks: two key-wait messages, then a game wait
// of kTalkPauseTenths; common variable kTalkDoneVariable then keeps it silent. Made from a
// one-screen sample stage whose character palette entry kTalkPaletteWalker gives the
// signpost's looks.
inline constexpr int kTalkSignColumn = 6;
inline constexpr int kTalkReachHbl = 3;
inline constexpr int kTalkPauseTenths = 10;
inline constexpr int kTalkDoneVariable = 10;
inline constexpr int kTalkPaletteWalker = 2;
cEdStage MakeTalkStage(cEdStage frame);

// Each writes its file(s) under `folder` (a host path ending in a separator); false when a
// file could not be written.
bool WriteSampleCommonPalette(const std::string& folder);
bool WriteSampleWorldMap(const std::string& folder);
bool WriteSampleStages(const std::string& folder);

// The presentation stage "test-present": the director at column kPresentDirectorColumn waits
// kPresentLeadTenths, plays the jump sound, takes character graphic kPresentNewGraphic, tints
// the screen blue over kPresentTintTenths, holds it kPresentTintHoldTenths in all, fades it
// back, flashes white kPresentFlashes times of kPresentFlashTenths, waits
// kPresentFlashWaitTenths and starts the stage tune again.
inline constexpr int kPresentDirectorColumn = 10;
inline constexpr int kPresentNewGraphic = 3;
inline constexpr int kPresentLeadTenths = 10;
inline constexpr int kPresentTintTenths = 10;
inline constexpr int kPresentTintHoldTenths = 20;
inline constexpr int kPresentFlashTenths = 5;
inline constexpr int kPresentFlashes = 3;
inline constexpr int kPresentFlashWaitTenths = 20;
bool WriteSamplePresentStage(const std::string& folder);

}  // namespace gen
