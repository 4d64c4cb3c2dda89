/*
 * Looks up the heroes and characters of the running stage and keeps the heroes' container. Heroes
 * are found by a plain walk over Stage.Player, while characters by serial go through one
 * SerialIndex per thread over Stage.CharaList. FindActorBySerial asks the heroes first.
 */
#include "stage/actors/stage_objects.h"

#include "base/checked_vector.h"
#include "stage/actors/block_chara_moves.h"
#include "stage/actors/serial_index.h"
#include "stage/play/stage_state.h"

void HeroVector::Reset(std::size_t count) {
    m_heroes.clear();
    // Made in place: a hero cannot be copied.
    for (std::size_t i = 0; i < count; ++i) m_heroes.emplace_back();
}

cHeroActor& HeroVector::OutOfRange(int index) {
    checked_detail::ReportBadIndex('V', index, m_heroes.size(), sizeof(cHeroActor));
    // An empty deque has no front, so the stand-by hero answers instead.
    if (!m_heroes.empty()) return m_heroes.front();
    return checked_detail::Standby<cHeroActor>();
}

void NoteBlockCharaFlag(ObjectList<cCharaActor>& list, cCharaActor& chara) {
    NoteBlockCharaMoves();
    // The character joins the block-character sub-list when b32Mode is nonzero, and leaves it
    // otherwise.
    list.SetInSubList(chara, chara.m_Chara.b32Mode != 0);
}

cHeroActor* FirstHero() {
    return Stage.Player.Empty() ? nullptr : &Stage.Player[0];
}

namespace {

// One index per thread: the tests' threads play stages of their own.
SerialIndex& ThreadSerialIndex() {
    thread_local SerialIndex index;
    return index;
}

cHeroActor* HeroBySerial(std::int32_t serial) {
    for (cHeroActor& hero : Stage.Player)
        if (hero.m_nSerial == serial) return &hero;
    return nullptr;
}

}  // namespace

cCharaActor* FindCharaBySerial(std::int32_t serial) {
    return ThreadSerialIndex().First(Stage.CharaList, serial);
}

cActorBase* FindActorBySerial(std::int32_t serial) {
    // A character that shares a hero's serial is never returned here.
    if (cHeroActor* hero = HeroBySerial(serial)) return hero;
    return FindCharaBySerial(serial);
}

cActorBase* FindActorBySerial(std::int32_t serial, HeldSerial& held) {
    if (cHeroActor* hero = HeroBySerial(serial)) return hero;
    return ThreadSerialIndex().First(Stage.CharaList, serial, held);
}

cActorBase* FindActorById(ObjectId id) {
    for (cHeroActor& hero : Stage.Player)
        if (hero.Id() == id) return &hero;
    return Stage.CharaList.Find(id);
}
