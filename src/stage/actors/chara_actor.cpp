// A character's set-up from its record, its placement, the view test and activation, its
// one-tick steps and its jump (its flow pass: flow_pass.cpp).
#include <algorithm>
#include <cstdint>

#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "flow/conditions.h"
#include "flow/flow_install.h"
#include "flow/flow_instance.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/axis_move.h"
#include "stage/actors/chara_steps.h"
#include "stage/actors/stage_objects.h"
#include "stage/play/actor_services.h"
#include "stage/play/game_scene.h"
#include "stage/play/scroll_axis.h"
#include "stage/play/stage_state.h"

namespace {

void SetFixedBox(HitBoxSet& box, int w, int h) {
    box.nOffsetX = box.nBaseOffsetX = 0;
    box.nOffsetY = box.nBaseOffsetY = 0;
    box.nWidth = box.nBaseWidth = w;
    box.nHeight = box.nBaseHeight = h;
}

// A group number from the record names one of the scene's group flags; a damaged one
// outside them names none.
bool ValidGroup(const CheckedVector<std::uint8_t>& flags, int group) {
    return group >= 0 && group < static_cast<int>(flags.Size());
}

}  // namespace

int cCharaActor::Init(int serial, cEdChara& record, const cItemObject* carried, double homeX,
                      double homeY, int cloneValue) {
    // The record itself is mended, so that every later copy of it has a size.
    if (record.nGiant == 0) record.nGiant = 1;
    ResetActor(*this, &record, homeX, homeY, cloneValue);
    const cEdStage& st = EdStageWork;
    const bool flying = IsFlyingKind(m_Chara.nBlockCollision);

    // The collision box inside the 32-dot cell; a block character is the whole cell.
    std::int32_t boxW = kBlockDots;
    std::int32_t boxH = kBlockDots;
    std::int32_t offX = 0;
    std::int32_t offY = 0;
    if (!m_Chara.b32Mode) {
        boxW = flying ? st.nCharaBodyFlyW : st.nCharaBodyW;
        boxH = flying ? st.nCharaBodyFlyH : st.nCharaBodyH;
        BoxOffsetsInCell(boxW, boxH, flying ? st.nCharaBodyFlyAlign : st.nCharaBodyAlign, offX,
                         offY);
    }

    // No step table: the base animation is the one the reset built from the record.
    cGameObject::Init(serial, m_Chara.nControl, m_Chara.nSide, m_Chara.nGraphic, nullptr, 0, offX,
                      offY, boxW, boxH, kBlockDots, kBlockDots, m_Chara.nFacing,
                      m_Chara.nBlockCollision, cloneValue);

    // Hit boxes.
    if (m_Chara.b32Mode) {
        SetFixedBox(m_BodyBox, 0, 0);
        SetFixedBox(m_ShotBox, kBlockDots, kBlockDots);
    } else {
        switch (m_Chara.nHitBoxKind) {
            case 0:
                if (m_bFlying)
                    SetHitBoxFromSize(st.nCharaHitFlyAlign, st.nCharaHitFlyW, st.nCharaHitFlyH);
                else
                    SetHitBoxFromSize(st.nCharaHitAlign, st.nCharaHitW, st.nCharaHitH);
                break;
            case 1:
                SetHitBoxFromSize(0, st.nCharaShotHitW, st.nCharaShotHitH);
                break;
            case 2:
                SetHitBoxFromSize(0, st.nCharaShotRangeW, st.nCharaShotRangeH);
                break;
            case 3:
                SetHitBoxFromSize(0, m_nSpriteW, m_nSpriteH);
                break;
            default:
                break;
        }
        m_ShotBox.SetCentred(m_nOffsetX, m_nOffsetY, st.nCharaShotHitW, st.nCharaShotHitH);
    }

    SetScale(GiantSize(), 1);

    // The carried item, or none.
    m_nItemBlink = 0;
    if (carried)
        m_CarriedItem = *carried;
    else
        m_CarriedItem.m_nGraphicNo = 0;

    // Which axes the view test looks at.
    m_bIgnoreViewX = 0;
    m_bIgnoreViewY = 0;
    switch (m_Chara.nActiveArea) {
        case 1:
            m_bIgnoreViewY = 1;
            break;
        case 2:
            m_bIgnoreViewX = 1;
            break;
        case 3:
            m_bIgnoreViewX = 1;
            m_bIgnoreViewY = 1;
            break;
        default:
            break;
    }
    m_bActivated = 0;

    // The base sequence: walking 1, flying 0.
    m_AnimPattern.SetSeq(m_bFlying ? 0 : 1, 1);

    // Its own flows, in place of any it had. A flow too large to unroll is a failed
    // allocation, and what follows from it is the caller's to decide. The instances left
    // from before point into the record copy the reset replaced, so none may stay.
    if (InstallFlows(*this, m_Chara.vecFlow, 0, -1) == kInstallFailed) {
        m_vecFlow.Clear();
        return kInstallFailed;
    }
    // A character of the running stage that became (or stopped being) a block character
    // joins (or leaves) the stage's block characters.
    NoteBlockCharaFlag(Stage.CharaList, *this);
    return 0;
}

void cCharaActor::PlaceOnBlock(int column, int row) {
    m_dX =
        (static_cast<double>(GeomAxisX().m_nMargin) + column) * kBlockDots + m_nBaseOffsetX + 0.5;
    m_dY = (static_cast<double>(GeomAxisY().m_nMargin) + row) * kBlockDots + m_nBaseOffsetY;
    const int size = GiantSize();
    AdjustX(size, 1);
    AdjustForScale(size, 1);
    OnMovedX();
    OnMovedY();
}

int cCharaActor::UpdateInView(CheckedVector<std::uint8_t>& groupFlags, int onScreen) {
    return DecideInViewOnScreen(onScreen, PresenceAsk{CurrentViewPlace(), groupFlags});
}

int cCharaActor::ActivateCheck(CheckedVector<std::uint8_t>& groupFlags) {
    return DecideActivated(PresenceAsk{CurrentViewPlace(), groupFlags});
}

void cCharaActor::RaiseActivationGroup(CheckedVector<std::uint8_t>& groupFlags) const {
    if (ValidGroup(groupFlags, m_Chara.nActiveGroup)) groupFlags[m_Chara.nActiveGroup] = 1;
}

bool cCharaActor::ActivationGroupRaised(const CheckedVector<std::uint8_t>& groupFlags) const {
    return ValidGroup(groupFlags, m_Chara.nActiveGroup) && groupFlags[m_Chara.nActiveGroup] != 0;
}

bool PresenceAsksOthers(const cEdChara& record) {
    if (record.bActiveGroup) return true;
    return std::any_of(record.vecCondition.begin(), record.vecCondition.end(), MeasuresToTarget);
}

int cCharaActor::StepX() {
    return StepCharaX(*this);
}

int cCharaActor::StepY() {
    return StepCharaY(*this);
}

int cCharaActor::Jump(cCommandInstance* cmd) {
    if (!cmd) return 0;
    if (m_bFalling || m_bHitCeiling || m_bKnocked || m_nJumpCount) return 0;
    PlayCommandSound(*this, *cmd);
    m_dVY = cmd->m_dSpeed;
    m_bAirborne = 1;
    m_bJumping = 1;
    m_bRiding = 0;
    return 1;
}
