// The game scene's projectiles: joining and leaving the shot lists of their groups, their
// tick in the play frame and their pass of the play screen.
//
// The projectile list is walked in place: nothing a projectile does in its tick adds or
// removes another one, and the one that ends is removed at its own step.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/prefetch_ahead.h"
#include "data/project/stage_record.h"
#include "gfx/display/display.h"
#include "platform/os/threads.h"
#include "stage/play/game_scene.h"
#include "stage/play/stage_state.h"
#include "stage/play/z_passes.h"
#include "stage/projectiles/projectile.h"

namespace {

// Leaves the shot list it joined, by the place it holds there: a volley of many thousand
// shots leaves its list without a search per shot.
void LeaveShotList(cGameScene& scene, cProjectile& shot) {
    const int list = shot.m_nShotList;
    if (list < 0 || list >= static_cast<int>(scene.ShotGroupLists().Size())) return;
    scene.ShotGroupLists()[list].erase(shot.m_itShotList);
    if (shot.m_Shot.bClash != 0) --scene.BreakingShots(list);
    shot.m_nShotList = -1;
}

}  // namespace

void cGameScene::AddProjectile(cProjectile& shot) {
    const int size = static_cast<int>(m_vecShotGroupList.Size());
    int list = shot.m_Shot.nSide;
    if (list < 0 || list >= size) {
        // Reported (and the program asked to close) by the checked access; the shot takes
        // list 0 when there is one.
        (void)m_vecShotGroupList.CheckedAt(list);
        list = size > 0 ? 0 : -1;
    }
    if (list < 0) return;
    CheckedList<cProjectile*>& shots = m_vecShotGroupList[list];
    shots.push_back(&shot);
    shot.m_itShotList = std::prev(shots.end());
    static_assert(kActorGroupCount <= 127, "a shot list's number fits the shot's byte");
    shot.m_nShotList = static_cast<std::int8_t>(list);
    if (shot.m_Shot.bClash != 0) ++m_aBreakingShots[static_cast<std::size_t>(list)];
}

bool cGameScene::RemoveProjectile(ObjectId id) {
    cProjectile* shot = m_listProjectile.Find(id);
    if (!shot) return false;
    LeaveShotList(*this, *shot);
    m_listProjectile.Remove(id);
    return true;
}

void cGameScene::RunProjectiles() {
    const double gravity = EdStageWork.speed.dStepGravity;
    // By the list's array, which lets the walk ask for the shots ahead: a removal leaves a
    // gap in it, and nothing reads the array again before the walk ends.
    const std::vector<cProjectile*>& shots = m_listProjectile.InOrder();
    const std::size_t count = shots.size();
    // The presence marks this tick's presence pass noted are written here, before each shot
    // moves (shot_presence.h): the shots up to the last one it covered.
    std::size_t marked = 0;
    const double sx = m_ShotPresence.sx;
    const double sy = m_ShotPresence.sy;
    if (m_ShotPresence.pending) marked = TakeShotPresenceNote();
    m_ShotBounds.Start(m_vecShotGroupList.Size());
    // What a shot's tick reads lies together on three lines, the first of which starts a line
    // (projectile.h): that is what the walk asks for ahead, and not the rest.
    for (std::size_t i = 0; i < count; ++i) {
        plat::ExitPointEvery(i);
        PrefetchLinesAhead<kShotTickLines>(shots, i, kShotTickFirst);
        cProjectile& shot = *shots[i];
        if (i < marked) MarkShotPresence(shot, sx, sy);
        bool remove = shot.Update() != 0;
        if (!remove) {
            if (!shot.m_bFlying) shot.m_dVY += gravity;
            shot.StepY();
            shot.StepX();
            if (m_nTick == 1 && shot.m_bIsShot &&
                shot.IsOutOfArea(EdStageWork.AreaLimit[shot.m_nOperator == 0 ? AREA_PLAYER_SHOT
                                                                             : AREA_COMPUTER_SHOT]))
                remove = true;
            else if (shot.HitsBlock())
                remove = true;
        }
        if (remove) {
            LeaveShotList(*this, shot);
            m_listProjectile.RemoveAt(i);
        } else {
            m_ShotBounds.Add(shot.m_nShotList, shot.m_HitBox);
        }
    }
    m_ShotBounds.Finish(m_listProjectile.Stamp());
}

void cGameScene::ReleaseAllProjectiles() {
    // The actors go with the shots, so none needs telling, shot by shot, which shots homed on
    // it: each forgets its list at once. A shot's target then no longer holds its place, and
    // the shot goes without writing to any other shot; only a target outside the stage's
    // lists, should there be one, is still told by the shot itself.
    for (cHeroActor& hero : Stage.Player) hero.m_vecHomingShots.Clear();
    for (cCharaActor& chara : Stage.CharaList) chara.m_vecHomingShots.Clear();
    m_vecShotGroupList.Clear();
    m_vecShotGroupList.resize(kActorGroupCount);
    m_aBreakingShots = {};
    m_listProjectile.Clear();
    m_ShotPresence = {};
}

void cGameScene::DrawProjectiles(int pass, int frozen) {
    if (m_listProjectile.Empty()) return;
    SettleShotPresence();
    auto draw = [frozen](cProjectile& shot) {
        shot.UpdateScreenRect();
        shot.Draw(&Screen.BackBuffer, frozen);
    };
    // A pass of a stage drawn by Z order draws the shots it finds in the gathering of the first
    // (shot_draw_order.h).
    if (pass >= 0 && !m_bGeneralShotDraw) {
        if (!m_ShotDrawOrder.Holds(m_listProjectile.Stamp(), m_nShotMarks))
            m_ShotDrawOrder.Gather(m_listProjectile.InOrder(), m_listProjectile.Stamp(),
                                   m_nShotMarks);
        m_ShotDrawOrder.ForEachOfPass(pass, draw);
        return;
    }
    const std::vector<cProjectile*>& shots = m_listProjectile.InOrder();
    if (shots.empty()) return;
    // Most shots of a large volley are off screen: the flag is all this walk reads of them.
    const std::size_t flag = MemberOffset(*shots[0], shots[0]->m_bOnScreen);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        plat::ExitPointEvery(i);
        PrefetchAhead(shots, i, flag, flag + sizeof(shots[0]->m_bOnScreen));
        cProjectile& shot = *shots[i];
        if (!shot.m_bOnScreen || (pass >= 0 && ZPassOrder::PassOf(shot.m_nZ) != pass)) continue;
        draw(shot);
    }
}
