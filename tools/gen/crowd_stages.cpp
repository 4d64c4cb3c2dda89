#include "gen/crowd_stages.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "data/palette/common_palette.h"
#include "data/palette/palette_inheritance.h"
#include "gen/sample_flows.h"
#include "gen/sample_stages.h"

namespace gen {

namespace {

constexpr int kSpreadWidth = 1400;
constexpr int kFloorRow = 12;
constexpr int kHeroColumn = 2;
constexpr int kScreenWidth = 20;
// The spread starts on the second screen.
constexpr int kSpreadFirst = 22;
constexpr int kBlockCharas = 50;
// The shooters' and the sword users' stage: three screens.
constexpr int kBusyWidth = 60;
// HP enough that no one of a fighting crowd falls within a benchmark's run.
constexpr int kEnduringHp = 30000;
// Character record values as the editor numbers them.
constexpr int kSideOne = 1;
constexpr int kSideTwo = 2;
constexpr int kFacingLeft = 0;
constexpr int kFacingRight = 1;
constexpr int kFliesAgainstBlocks = 2;
constexpr int kActiveEverywhere = 3;
// Shot record values: homing kinds in the order of the homing labels.
constexpr int kHomingAimHero = 1;
constexpr int kHomingSteerTarget = 6;
// Where a shot's range is counted: half blocks.
constexpr int kCrowdShotRangeHbl = 8;
constexpr int kCrossfireRangeHbl = 32;
constexpr int kCrossfireShotSpeed = 100;
// The crossfire fires without a break, so that shots meet bodies in every frame once the first
// have crossed.
constexpr int kCrossfirePause = 2;
// The armies: piles of kArmyPile facing piles of the other group kArmyGap blocks away, a pair
// every kArmyPitch blocks from kArmyFirst on. A shot flies across the gap and just through
// the pile it faces, so that each meets ten bodies at most, however large the armies.
constexpr int kArmyPile = 10;
constexpr int kArmyGap = 3;
constexpr int kArmyPitch = 6;
constexpr int kArmyFirst = 6;
constexpr int kArmyRangeHbl = 8;
constexpr int kArmyPause = 1;
// The sword pile: its cells, and a swing of three tenths started every half second.
constexpr int kSwordPileFirstColumn = 8;
constexpr int kSwordPileSide = 8;
constexpr int kSwordPilePause = 2;
// Flow commands as the editor numbers them.
constexpr int kCmdWait = 1;
constexpr int kCmdRunCode = 37;
// A gauge shows for two seconds after each change: a loss every second keeps it up.
constexpr int kGaugeKeptTenths = 10;

// Places of a kind: the even layout by index, or drawn at random from the seed.
class Layout {
public:
    Layout(std::uint32_t seed, int firstColumn, int lastColumn, int firstRow, int lastRow)
        : state_(seed),
          random_(seed != 0),
          firstColumn_(firstColumn),
          columns_(lastColumn - firstColumn + 1),
          firstRow_(firstRow),
          rows_(lastRow - firstRow + 1) {}
    // The place of character i of n.
    std::pair<int, int> At(int i, int n) {
        if (random_)
            return {firstColumn_ + static_cast<int>(Next() % static_cast<std::uint32_t>(columns_)),
                    firstRow_ + static_cast<int>(Next() % static_cast<std::uint32_t>(rows_))};
        return {firstColumn_ + static_cast<int>(std::int64_t{i} * columns_ / n),
                firstRow_ + i % rows_};
    }

private:
    // A linear congruential step: the same seed gives the same stage on every machine.
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::uint32_t state_;
    bool random_;
    int firstColumn_, columns_, firstRow_, rows_;
};

int AddToPalette(cEdStage& stage, cEdChara chara) {
    stage.vecCharaPalette.push_back(std::move(chara));
    return static_cast<int>(stage.vecCharaPalette.Size()) - 1;
}

cEdChara Walker(const cEdStage& stage) {
    return stage.vecCharaPalette[kSampleWalker];
}

cEdChara Active(cEdChara chara) {
    chara.nActiveArea = kActiveEverywhere;
    return chara;
}

cEdChara OfSide(cEdChara chara, int side, int facing) {
    chara.nSide = static_cast<std::int8_t>(side);
    chara.nFacing = static_cast<std::int8_t>(facing);
    chara.bFixedFacing = 1;
    return chara;
}

cEdChara Enduring(cEdChara chara) {
    chara.nMaxHp = kEnduringHp;
    return chara;
}

cEdChara Shuttle(const cEdStage& stage) {
    cEdChara chara = Active(Walker(stage));
    chara.strName = "Shuttle";
    chara.b32Mode = 1;
    chara.nBodyPower = 0;
    chara.bFixedFacing = 1;
    chara.nBlockCollision = kFliesAgainstBlocks;
    chara.vecFlow = ShuttleFlows(96, 10);
    return chara;
}

// A shot forward every `pauseTenths` tenths of a second, flying `rangeHbl` half blocks at
// `speed`.
CheckedVector<cEdFlow> FiringFlows(int rangeHbl, int speed, int pauseTenths) {
    CheckedVector<cEdFlow> flows = DuelFlows();
    flows[0].vecCommand[0].nTime = static_cast<std::int16_t>(pauseTenths);
    cEdShot& shot = *flows[0].vecCommand[1].spShot;
    shot.bClash = 0;
    shot.nPower = 1;
    shot.nSpeed = static_cast<std::int16_t>(speed);
    shot.bRangeLimit = 1;
    shot.nRange = static_cast<std::int16_t>(rangeHbl);
    return flows;
}

// The sample hero's swing, every few tenths of a second.
CheckedVector<cEdFlow> SwingingFlows() {
    CheckedVector<cEdFlow> flows = DuelFlows();
    // The hero's flows: walk left, walk right, jump, shot, swing.
    flows[0].vecCommand[1] = ShooterHeroFlows()[4].vecCommand[0];
    return flows;
}

// A harmless swing of the sample hero's sword after every pause of `pauseTenths`.
CheckedVector<cEdFlow> HarmlessSwingFlows(int pauseTenths) {
    CheckedVector<cEdFlow> flows = SwingingFlows();
    flows[0].vecCommand[0].nTime = static_cast<std::int16_t>(pauseTenths);
    flows[0].vecCommand[1].spShot->nPower = 0;
    return flows;
}

// Walks left for as long as it lives: the hero's walk on the left arrow, with no key asked.
CheckedVector<cEdFlow> WalkLeftFlows() {
    CheckedVector<cEdFlow> flows;
    flows.push_back(HeroFlows()[0]);
    flows[0].vecKeyCondition.Clear();
    return flows;
}

// Walks left as above, and loses one HP a second from its first tick, so that its HP gauge
// shows all the time.
CheckedVector<cEdFlow> WalkLeftGaugedFlows() {
    CheckedVector<cEdFlow> flows = WalkLeftFlows();
    cEdFlow lose;
    lose.nTrigger = kTriggerAlways;
    lose.bKeyLevel = 1;
    cEdCommand code;
    code.nCmdType = kCmdRunCode;
    code.strText = "hp = hp - 1";
    lose.vecCommand.push_back(std::move(code));
    cEdCommand wait;
    wait.nCmdType = kCmdWait;
    wait.nTime = kGaugeKeptTenths;
    lose.vecCommand.push_back(std::move(wait));
    flows.push_back(std::move(lose));
    return flows;
}

// A stage of `width` blocks with the hero at its place; the hero stands what the crowd does
// to it, so that no run ends in its fall.
cEdStage WithHero(int width, std::initializer_list<int> pits = {}) {
    cEdStage stage = WalledSampleStage(width, "crowd", 1, pits);
    stage.vecCharaPalette[kSampleHero].nMaxHp = kEnduringHp;
    PlaceSampleChara(stage, kSampleHero, kHeroColumn, kFloorRow);
    return stage;
}

void PlaceCrowd(cEdStage& stage, Layout layout, int index, int n) {
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = layout.At(i, n);
        PlaceSampleChara(stage, index, x, y);
    }
}

cEdStage SpreadStage(const std::string& kind, int n, std::uint32_t seed) {
    cEdStage stage = WalledSampleStage(kSpreadWidth, "crowd", 1);
    PlaceSampleChara(stage, kSampleHero, kHeroColumn, kFloorRow);
    cEdChara block = Walker(stage);
    block.strName = "Block walker";
    block.b32Mode = 1;
    const int blockIndex = AddToPalette(stage, block);
    const int every = kind == "spread_block" ? std::max(1, n / kBlockCharas) : 0;
    Layout layout(seed, kSpreadFirst, kSpreadWidth - 2, 1, kFloorRow);
    for (int i = 0; i < n; ++i) {
        const int index = every > 0 && i % every == every / 2 ? blockIndex : kSampleWalker;
        const auto [x, y] = layout.At(i, n);
        PlaceSampleChara(stage, index, x, y);
    }
    return stage;
}

cEdStage PileStage(int n) {
    cEdStage stage = WalledSampleStage(kScreenWidth, "crowd", 1);
    PlaceSampleChara(stage, kSampleHero, kHeroColumn, kFloorRow);
    // On the floor, out of the hero's reach.
    for (int i = 0; i < n; ++i) PlaceSampleChara(stage, kSampleWalker, 15, kFloorRow);
    return stage;
}

cEdStage BlocksStage(int n, std::uint32_t seed) {
    cEdStage stage = WithHero(kSpreadWidth);
    const int shuttle = AddToPalette(stage, Shuttle(stage));
    PlaceCrowd(stage, Layout(seed, kSpreadFirst, kSpreadWidth - 5, 1, kFloorRow - 1), shuttle, n);
    return stage;
}

cEdStage RidersStage(int n, std::uint32_t seed) {
    cEdStage stage = WithHero(kSpreadWidth);
    const int shuttle = AddToPalette(stage, Shuttle(stage));
    const int rider = AddToPalette(stage, Active(Walker(stage)));
    // Each platform on an even row, its rider on the row above.
    Layout layout(seed, kSpreadFirst, kSpreadWidth - 5, 1, kFloorRow / 2);
    const int pairs = n / 2;
    for (int i = 0; i < pairs; ++i) {
        const auto [x, half] = layout.At(i, pairs);
        PlaceSampleChara(stage, shuttle, x, 2 * half);
        PlaceSampleChara(stage, rider, x, 2 * half - 1);
    }
    return stage;
}

cEdStage BusyStage(int n, std::uint32_t seed, CheckedVector<cEdFlow> flows) {
    cEdStage stage = WithHero(kBusyWidth);
    cEdChara busy = Active(Walker(stage));
    busy.vecFlow = std::move(flows);
    const int index = AddToPalette(stage, std::move(busy));
    PlaceCrowd(stage, Layout(seed, 4, kBusyWidth - 2, 1, kFloorRow), index, n);
    return stage;
}

cEdStage SwordPileStage(int n, std::uint32_t seed) {
    cEdStage stage = WithHero(kScreenWidth);
    cEdChara swinger = Active(Walker(stage));
    swinger.vecFlow = HarmlessSwingFlows(kSwordPilePause);
    const int index = AddToPalette(stage, OfSide(std::move(swinger), kSideOne, kFacingLeft));
    PlaceCrowd(stage,
               Layout(seed, kSwordPileFirstColumn, kSwordPileFirstColumn + kSwordPileSide - 1,
                      kFloorRow - kSwordPileSide + 1, kFloorRow),
               index, n);
    return stage;
}

// Two groups of n / 2, the first placed by `left`, the second by `right`.
cEdStage TwoGroupsStage(int n, std::uint32_t seed, const cEdChara& first, const cEdChara& second,
                        int leftColumn, int rightColumn) {
    cEdStage stage = WithHero(kScreenWidth);
    const int a = AddToPalette(stage, first);
    const int b = AddToPalette(stage, second);
    // A random layout scatters each group over three columns around its own.
    const int spread = seed != 0 ? 1 : 0;
    PlaceCrowd(stage, Layout(seed, leftColumn - spread, leftColumn + spread, kFloorRow, kFloorRow),
               a, n / 2);
    PlaceCrowd(stage,
               Layout(seed + 1, rightColumn - spread, rightColumn + spread, kFloorRow, kFloorRow),
               b, n - n / 2);
    return stage;
}

cEdStage AtHeroStage(int n, std::uint32_t seed, bool gauged) {
    // The crowd's touches cost the hero nothing (their power is its defence), but they still
    // touch.
    cEdStage stage = WithHero(kScreenWidth);
    cEdChara walker = Walker(stage);
    walker.vecFlow = WalkLeftFlows();
    // Each with its mark (the walker's own) and its HP gauge.
    if (gauged) {
        walker = Enduring(std::move(walker));
        walker.vecFlow = WalkLeftGaugedFlows();
    }
    const int index = AddToPalette(stage, std::move(walker));
    PlaceCrowd(stage, Layout(seed, 5, kScreenWidth - 2, 1, kFloorRow), index, n);
    return stage;
}

cEdStage PitStage(int n, std::uint32_t seed) {
    // The floor is open from column 3 to the screen's right wall's neighbour.
    cEdStage stage =
        WithHero(kScreenWidth, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    // All on one row: they fall alike and leave the stage in the same tick.
    PlaceCrowd(stage, Layout(seed, 3, kScreenWidth - 2, 1, 1), kSampleWalker, n);
    return stage;
}

// The lines of the armies: `first` and `second` are the two groups' characters. A random
// layout moves each character up to a block from its pile.
cEdStage ArmiesStage(int n, std::uint32_t seed, const cEdChara& first, const cEdChara& second) {
    const int half[2] = {n / 2, n - n / 2};
    const int pairs = (half[1] + kArmyPile - 1) / kArmyPile;
    cEdStage stage = WithHero(kArmyFirst + pairs * kArmyPitch + 2);
    // The piles far off screen fight as those in view do: their shots fly on and hit there.
    stage.bActorMeet = 0;
    stage.AreaLimit[AREA_COMPUTER_SHOT].Set(0, 0, 0, 0, 0, 0, 0, 0);
    const int index[2] = {AddToPalette(stage, first), AddToPalette(stage, second)};
    for (int group = 0; group < 2; ++group) {
        Layout shift(seed + static_cast<std::uint32_t>(group), -1, 1, 0, 0);
        for (int i = 0; i < half[group]; ++i) {
            const int column = kArmyFirst + i / kArmyPile * kArmyPitch + group * kArmyGap;
            PlaceSampleChara(stage, index[group], column + (seed ? shift.At(i, n).first : 0),
                             kFloorRow);
        }
    }
    return stage;
}

// A soldier of the armies on `side`, facing the other, firing shots of `power`.
cEdChara Soldier(const cEdChara& walker, int side, int power, bool breakable) {
    cEdChara soldier = Active(Enduring(walker));
    soldier.vecFlow = FiringFlows(kArmyRangeHbl, kCrossfireShotSpeed, kArmyPause);
    cEdShot& shot = *soldier.vecFlow[0].vecCommand[1].spShot;
    shot.nPower = power;
    shot.bClash = breakable ? 1 : 0;
    return OfSide(std::move(soldier), side, side == kSideOne ? kFacingRight : kFacingLeft);
}

cEdStage CrowdOfKind(const std::string& kind, int n, std::uint32_t seed, bool* known) {
    *known = true;
    if (kind == "spread" || kind == "spread_block") return SpreadStage(kind, n, seed);
    if (kind == "pile") return PileStage(n);
    if (kind == "blocks") return BlocksStage(n, seed);
    if (kind == "riders") return RidersStage(n, seed);
    if (kind == "at_hero") return AtHeroStage(n, seed, false);
    if (kind == "at_hero_gauges") return AtHeroStage(n, seed, true);
    if (kind == "pit") return PitStage(n, seed);
    cEdStage frame = WalledSampleStage(kScreenWidth, "crowd", 1);
    const cEdChara walker = Walker(frame);
    if (kind == "shooters")
        return BusyStage(n, seed, FiringFlows(kCrowdShotRangeHbl, kTurretShotSpeed, kDuelPause));
    if (kind == "swords") return BusyStage(n, seed, SwingingFlows());
    if (kind == "sword_pile") return SwordPileStage(n, seed);
    if (kind == "apart")
        return TwoGroupsStage(n, seed, OfSide(walker, kSideOne, kFacingRight),
                              OfSide(walker, kSideTwo, kFacingLeft), 6, 15);
    if (kind == "touching")
        return TwoGroupsStage(n, seed, Enduring(OfSide(walker, kSideOne, kFacingRight)),
                              Enduring(OfSide(walker, kSideTwo, kFacingLeft)), 12, 12);
    if (kind == "crossfire") {
        cEdChara shooter = Active(Enduring(walker));
        shooter.vecFlow = FiringFlows(kCrossfireRangeHbl, kCrossfireShotSpeed, kCrossfirePause);
        return TwoGroupsStage(n, seed, OfSide(shooter, kSideOne, kFacingRight),
                              OfSide(shooter, kSideTwo, kFacingLeft), 5, 16);
    }
    if (kind == "hurting" || kind == "harmless" || kind == "breakable") {
        const int power = kind == "harmless" ? 0 : 1;
        return ArmiesStage(n, seed, Soldier(walker, kSideOne, power, kind == "breakable"),
                           Soldier(walker, kSideTwo, power, false));
    }
    *known = false;
    return frame;
}

}  // namespace

bool MakeCrowdStage(const std::string& kind, int n, std::uint32_t seed, cEdStage* stage) {
    bool known = false;
    *stage = CrowdOfKind(kind, n, seed, &known);
    if (!known) return false;
    SetEntryZeroDefaults(
        PaletteLists{&stage->vecBlockPalette, &stage->vecCharaPalette, &stage->vecItemPalette});
    return true;
}

std::string CrowdStageName(const std::string& kind, int n, std::uint32_t seed) {
    return "crowd-" + kind + "-" + std::to_string(n) + (seed ? "-s" + std::to_string(seed) : "");
}

bool MakeVolleyStage(const std::string& form, int rows, int columns, int clonePasses,
                     cEdStage* stage) {
    const bool aimed = form == "aimed";
    const bool homing = form == "homing";
    if (!aimed && !homing && form != "straight") return false;
    *stage = WalledSampleStage(kScreenWidth, "volley", 2);
    // The aimed and the homing volleys hit the hero; it stands them.
    stage->vecCharaPalette[kSampleHero].nMaxHp = kEnduringHp;
    CheckedVector<cEdFlow> flows = StormFlows();
    cEdShot& shot = *flows[0].vecCommand[0].spShot;
    shot.nCount = static_cast<std::int8_t>(rows);
    shot.nFormationParam[1] = static_cast<std::int16_t>(columns);
    shot.nClonesPerCount = static_cast<std::int8_t>(clonePasses - 1);
    if (aimed) {
        shot.nHomingKind = kHomingAimHero;
        shot.nPower = 1;
    }
    if (homing) {
        shot.nHomingKind = kHomingSteerTarget;
        shot.nPower = 1;
        // The storm takes the hero (group 0) as its target before each volley.
        cEdFlow flow = AimerFlows(0)[0];
        flow.vecCommand.Clear();
        flow.vecCommand.push_back(AimerFlows(0)[0].vecCommand[0]);
        flow.vecCommand.push_back(flows[0].vecCommand[0]);
        flows[0] = std::move(flow);
    }
    cEdChara storm = Walker(*stage);
    storm.strName = "Storm";
    storm.nGraphic = 3;
    storm.nMaxHp = 1000;
    storm.nBodyPower = 0;
    storm.bEmblem = 0;
    storm.vecFlow = std::move(flows);
    const int index = AddToPalette(*stage, std::move(storm));
    PlaceSampleChara(*stage, kSampleHero, 3, kFloorRow);
    PlaceSampleChara(*stage, index, 10, kFloorRow);
    SetEntryZeroDefaults(
        PaletteLists{&stage->vecBlockPalette, &stage->vecCharaPalette, &stage->vecItemPalette});
    return true;
}

}  // namespace gen
