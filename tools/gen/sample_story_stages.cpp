// The story's later stages and the challenge stages: the cave, whose clear opens the
// castle; the castle, where a boss that speaks before the fight carries the crown whose taking
// ends the story; and three short stages of the challenge list, each ending at a goal.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "data/flows/command_record.h"
#include "data/project/stage_record.h"
#include "gen/sample_flows.h"
#include "gen/sample_sounds.h"
#include "gen/sample_stages.h"

namespace gen {

namespace {

constexpr int kCmdMessage = 19;
constexpr int kMessageParams = 18;
constexpr int kAboveSelf = 1;
constexpr int kAboveHero = 4;
constexpr int kByTime = 2;
constexpr int kItemStageClear = 2;
constexpr int kStageClearParams = 9;
// The whole screen: a talk that begins as soon as the stage does.
constexpr int kAnywhereHbl = 64;

// A message in a character's mouth (over itself, or over the hero) for `tenths`; the game
// stands still while it is read.
cEdCommand Say(int position, int tenths, const char* text) {
    cEdCommand cmd;
    cmd.nCmdType = kCmdMessage;
    cmd.vecParam.resize(kMessageParams, 0);
    cmd.vecParam[0] = position;
    cmd.vecParam[5] = 1;  // kept inside the screen
    cmd.vecParam[6] = kByTime;
    cmd.vecParam[7] = tenths;
    cmd.vecParam[8] = 1;  // the game waits
    cmd.strText = text;
    return cmd;
}

// A character of the hero's side that neither hurts nor is hurt, and stands as it is placed.
cEdChara Bystander(const char* name, int graphic, CheckedVector<cEdFlow> flows) {
    cEdChara chara;
    chara.strName = name;
    chara.nGraphic = static_cast<std::int16_t>(graphic);
    chara.nControl = 1;
    chara.nSide = 0;
    chara.nMaxHp = 1;
    chara.vecFlow = std::move(flows);
    return chara;
}

int LastIndex(const CheckedVector<cEdChara>& palette) {
    return static_cast<int>(palette.Size()) - 1;
}

}  // namespace

cEdStage MakeStoryCave(cEdStage cave) {
    CheckedVector<cEdCommand> words;
    words.push_back(Say(kAboveSelf, kCaveHermitTenths, "この洞窟を抜ければ、\n城の門が開くぞ。"));
    cave.vecCharaPalette.push_back(
        Bystander("Hermit", kCaveHermitGraphic, NearOnceFlows(words, kSwitchReachHbl)));
    PlaceSampleChara(cave, LastIndex(cave.vecCharaPalette), kCaveHermitColumn, 12);
    return cave;
}

cEdStage MakeCastleStage() {
    cEdStage stage = WalledSampleStage(kCastleWidth, "castle", 7);
    stage.nBgm = kStageMusic;
    stage.nBgmParam = 1;
    // The hero shoots on button 2 and swings the sword on button 3.
    stage.vecCharaPalette[kSampleHero].vecFlow = ShooterHeroFlows();
    // A short immunity after every hit, so that the fight is a row of blows, not a blur.
    stage.nHeroInvincible = stage.nCharaInvincible = 20;

    // The crown: taking it clears the stage, the last of the story.
    cEdItem crown;
    crown.strName = "Crown";
    crown.nGraphic = 3;
    cEdCommand clear;
    clear.nCmdKind = 1;
    clear.nCmdType = kItemStageClear;
    clear.vecParam.resize(kStageClearParams, 0);
    crown.vecItemCommand.push_back(std::move(clear));
    stage.vecItemPalette.push_back(crown);
    const int crownEntry = static_cast<int>(stage.vecItemPalette.Size()) - 1;

    // The boss speaks first, and the hero answers; then it walks to and fro and fires at the
    // hero, and its HP gauge shows at every blow.
    CheckedVector<cEdCommand> talk;
    talk.push_back(Say(kAboveSelf, kCastleTalkTenths, "よくぞ来た。\nだが王冠は渡さぬ！"));
    talk.push_back(Say(kAboveHero, kCastleTalkTenths, "返してもらうぞ！"));
    CheckedVector<cEdFlow> flows = NearOnceFlows(talk, kAnywhereHbl);
    for (cEdFlow& flow : PatrolFlows()) flows.push_back(std::move(flow));
    for (cEdFlow& flow : TurretFlows()) flows.push_back(std::move(flow));
    cEdChara boss;
    boss.strName = "Boss";
    boss.nGraphic = kCastleBossGraphic;
    boss.nControl = 1;
    boss.nSide = 1;
    boss.nFacing = 0;
    boss.bFixedFacing = 0;
    boss.nGiant = 2;
    boss.nMaxHp = kCastleBossHp;
    boss.nBodyPower = 2;
    boss.nScore = 100;
    boss.vecFlow = std::move(flows);
    stage.vecCharaPalette.push_back(boss);

    // The crown's placement is the first: the boss carries it, and its defeat leaves it to
    // the hero.
    PlaceSampleItem(stage, crownEntry, 1, 1);
    // The hero stands far enough from the wall for his answer to be read over the hall.
    PlaceSampleChara(stage, kSampleHero, kCastleHeroColumn, 12);
    PlaceSampleChara(stage, LastIndex(stage.vecCharaPalette), kCastleBossColumn, 12);
    stage.vecChara[1].nPlaceValue = 0;
    return stage;
}

cEdStage MakeChallengeStage(int number) {
    // Stage 2 has a pit of one column to jump.
    cEdStage stage = number == 2
                         ? WalledSampleStage(kChallengeWidth, "challenge", 3, {kChallengePitColumn})
                         : WalledSampleStage(kChallengeWidth, "challenge", number == 1 ? 1 : 5);
    // A challenge runs against the clock.
    stage.bTimeLimit = 1;
    stage.nTimeLimit = kChallengeTimeLimit;
    PlaceSampleChara(stage, kSampleHero, 2, 12);
    if (number == 1) {
        // A walk over coins, past a walker.
        PlaceSampleChara(stage, kSampleWalker, 11, 12);
        PlaceSampleItem(stage, kSampleCoin, 6, 12);
        PlaceSampleItem(stage, kSampleCoin, 7, 12);
    } else if (number == 2) {
        // Coins over the pit, a walker beyond it.
        PlaceSampleItem(stage, kSampleCoin, 9, 10);
        PlaceSampleItem(stage, kSampleCoin, 10, 10);
        PlaceSampleChara(stage, kSampleWalker, 13, 12);
    } else {
        // A ledge to climb from the step, with a flyer beyond it and the yellow gem and a coin
        // on it; the way to the goal goes under it.
        for (int x = kChallengeLedgeFirst; x <= kChallengeLedgeLast; ++x)
            PlaceSampleBlock(stage, kSampleFloor, x, kChallengeLedgeRow);
        PlaceSampleBlock(stage, kSampleFloor, kChallengeStepColumn, kChallengeLedgeRow + 1);
        PlaceSampleChara(stage, kSampleFlyer, 14, 6);
        PlaceSampleItem(stage, kSampleHeart, kChallengeGemColumn, kChallengeLedgeRow - 1);
        PlaceSampleItem(stage, kSampleCoin, kChallengeCoinColumn, kChallengeLedgeRow - 1);
    }
    return WithSampleGoal(std::move(stage), kChallengeGoalColumn);
}

}  // namespace gen
