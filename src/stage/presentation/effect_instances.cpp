/*
 * Prepares and runs the level values of character and screen effects. Init reads a record once per
 * table entry, plain and reversed. For reversed entries it exchanges start and end inside the
 * record itself, then derives the start level, per-frame step and, when start equals end, the
 * duration. Start and Restart copy these prepared states from the Stage tables into a running
 * slot. Advance moves the level, or the elapsed time in fixed mode, by one frame. At the end it
 * restarts for repeat and for the forward leg of back-and-forth; otherwise it reports 1.
 */
#include "stage/presentation/effect_instances.h"

#include <utility>

#include "data/database/database.h"
#include "platform/os/trunc.h"
#include "stage/files/post_load_tables.h"
#include "stage/play/stage_state.h"

namespace {

// One tenth of a second per game frame.
constexpr double kTenthPerFrame = 1.0 / 6.0;

// |end − start| / (time × 6): the change per frame that reaches the end value in the time.
// Computed in 64 bits, so no stored value can overflow.
double StepPerFrame(std::int32_t time, std::int32_t start, std::int32_t end) {
    // The 64-bit difference holds any pair of 32-bit values, for example -2147483648 to
    // 2147483647.
    std::int64_t span = static_cast<std::int64_t>(end) - start;
    if (span < 0) span = -span;
    // Example: time 20, start 0 and end 255 give 255 / 120 = 2.125 per frame. A time of 0 or less
    // divides by 6.
    return static_cast<double>(span) / static_cast<double>(EffectTimeDivisor(time) * 6);
}

}  // namespace

void CharaEffectInstance::Init(std::int16_t index, int reversed) {
    nNumber = index;
    lpRecord = reversed ? &EdDatabase.vecCharaEffectRev[index] : &EdDatabase.vecCharaEffect[index];
    cEdCharaEffect& record = *lpRecord;
    std::int32_t* p = record.anParam;
    const std::int32_t kind = record.nKind;
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 15:
        case 16:
            nDuration = p[0];
            // p points into the record, so the swap is kept there, and the reads below already see
            // the exchanged values.
            if (reversed) std::swap(p[1], p[2]);
            nFrom = p[1];
            nTo = p[2];
            dLevel = p[1];
            dStep = StepPerFrame(p[0], p[1], p[2]);
            // Kinds 4 and 5 reset their work value.
            if (kind == 4 || kind == 5) nWorkA = 0;
            break;
        // These kinds count time from 0 up to p[0] at a tenth per frame; p[0] = 30 takes about 180
        // frames.
        case 6:   // "点滅": the level is the elapsed time
        case 14:  // "半透明"
            nFrom = 0;
            nTo = p[0];
            dLevel = 0;
            nDuration = p[0];
            dStep = kTenthPerFrame;
            nWorkA = 0;
            nWorkB = 0;
            break;
        default:
            break;
    }
    // Kind 0 is left untouched. Any other kind with equal ends runs on elapsed time against
    // nDuration, including kinds 6 and 14 with p[0] = 0 and unlisted kinds whose ends are still
    // equal.
    if (kind != 0 && nFrom == nTo) {
        // Nothing to move between: the effect only lasts its time.
        dStep = kTenthPerFrame;
        dElapsed = 0;
    }
}

void ScreenEffectInstance::Init(std::int16_t index, int reversed) {
    nNumber = index;
    // Cleared first, because only kinds 4 to 7 and 9 to 13 with equal ends set it again.
    bFixed = 0;
    lpRecord = reversed ? &EdDatabase.vecScrEffectRev[index] : &EdDatabase.vecScrEffect[index];
    cEdScrEffect& record = *lpRecord;
    std::int32_t* p = record.anParam;
    const std::int32_t kind = record.nKind;
    switch (kind) {
        // Both coordinates are exchanged for a reversed run, and the work values start at the
        // starting point.
        case 1:  // "移動": from (p1, p2) to (p3, p4); the level is the elapsed time
            if (reversed) {
                std::swap(p[1], p[3]);
                std::swap(p[2], p[4]);
            }
            dLevel = 0;
            dStep = kTenthPerFrame;
            nWorkA = p[1];
            nWorkB = p[2];
            break;
        case 2:  // "振動（横）"
        case 3:  // "振動（縦）"
            dLevel = 0;
            dShake = 0;
            dStep = kTenthPerFrame;
            nWorkA = 0;
            break;
        case 8:  // "点滅"
            dLevel = 0;
            dStep = kTenthPerFrame;
            nWorkA = 0;
            nWorkB = 0;
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
            if (reversed) std::swap(p[1], p[2]);
            dLevel = p[1];
            dStep = StepPerFrame(p[0], p[1], p[2]);
            if (kind == 6 || kind == 7) nWorkA = 0;
            // nDuration is set only in this fixed case; Advance reads it only when bFixed is set.
            if (p[1] == p[2]) {
                bFixed = 1;
                dStep = kTenthPerFrame;
                dElapsed = 0;
                nDuration = p[0];
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- running

void CharaEffectInstance::Start(int number, int mode, int repeat) {
    const CharaEffectInstance& prepared =
        mode == 1 ? Stage.CharaEffectStatesRev[number] : Stage.CharaEffectStates[number];
    *this = prepared;
    bReversed = mode == 1 ? 1 : 0;
    nNumber = static_cast<std::int16_t>(number);
    nMode = mode;
    bRepeat = repeat;
    nCounter = 0;
}

void CharaEffectInstance::Restart() {
    // Back-and-forth flips direction before taking the prepared state, so the forward leg is
    // followed by the reversed one.
    if (nMode == 2) bReversed = bReversed ? 0 : 1;
    CopyFrom(bReversed ? Stage.CharaEffectStatesRev[nNumber] : Stage.CharaEffectStates[nNumber]);
    nCounter = 0;
}

void CharaEffectInstance::CopyFrom(const CharaEffectInstance& prepared) {
    lpRecord = prepared.lpRecord;
    nFrom = prepared.nFrom;
    nTo = prepared.nTo;
    dLevel = prepared.dLevel;
    dStep = prepared.dStep;
    dElapsed = prepared.dElapsed;
    nDuration = prepared.nDuration;
    nWorkA = prepared.nWorkA;
    nWorkB = prepared.nWorkB;
}

int CharaEffectInstance::Advance() {
    // Equal ends: only the elapsed time decides the end.
    if (nFrom == nTo) {
        dElapsed += dStep;
        if (dElapsed <= nDuration) return 0;
    } else if (nTo < nFrom) {
        dLevel -= dStep;
        // Untruncated comparison. Example: 10 down to 0 by 3 gives 7, 4, 1, then -2, which ends on
        // the fourth frame.
        if (dLevel >= nTo) return 0;
    } else {
        dLevel += dStep;
        if (dLevel <= nTo) return 0;
    }
    // In back-and-forth, the end of the forward leg always starts the reversed leg; only the
    // reversed leg can end the effect.
    if (bRepeat || (nMode == 2 && bReversed == 0)) {
        Restart();
        return 0;
    }
    return 1;
}

void ScreenEffectInstance::Start(int number, int mode, int repeat) {
    const ScreenEffectInstance& prepared =
        mode == 1 ? Stage.ScrEffectStatesRev[number] : Stage.ScrEffectStates[number];
    CopyFrom(prepared);
    bReversed = mode == 1 ? 1 : 0;
    nNumber = static_cast<std::int16_t>(number);
    nMode = mode;
    nCounter = 0;
    bRepeat = repeat;
}

void ScreenEffectInstance::Restart() {
    if (nMode == 2) bReversed = bReversed ? 0 : 1;
    CopyFrom(bReversed ? Stage.ScrEffectStatesRev[nNumber] : Stage.ScrEffectStates[nNumber]);
    nCounter = 0;
}

void ScreenEffectInstance::CopyFrom(const ScreenEffectInstance& prepared) {
    lpRecord = prepared.lpRecord;
    dLevel = prepared.dLevel;
    dShake = prepared.dShake;
    dStep = prepared.dStep;
    nWorkA = prepared.nWorkA;
    nWorkB = prepared.nWorkB;
    bFixed = prepared.bFixed;
    dElapsed = prepared.dElapsed;
    nDuration = prepared.nDuration;
}

int ScreenEffectInstance::Advance(int from, int to, double step) {
    // The caller supplies from and to, so the fixed case is decided by the flag Init set.
    if (bFixed) {
        dElapsed += step;
        if (dElapsed <= nDuration) return 0;
    } else if (to < from) {
        dLevel -= step;
        // Truncation is toward zero. Example: 10 down to 0 by 3 reaches -2, which ends; a level of
        // -0.5 would truncate to 0 and run one more frame.
        if (plat::TruncToInt(dLevel) >= to) return 0;
    } else {
        dLevel += step;
        if (plat::TruncToInt(dLevel) <= to) return 0;
    }
    if (bRepeat || (nMode == 2 && bReversed == 0)) {
        Restart();
        return 0;
    }
    return 1;
}
