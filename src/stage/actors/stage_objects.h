// The actors and items of the running stage, beside the game scene: the heroes (one per
// player; only player 1 exists), the placed and summoned characters and the items lying in
// the stage. The stage set-up rebuilds all three at every attempt.
//
// Objects live in place: others point at them while they live, so no container here moves
// an element once it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "stage/actors/actor.h"
#include "stage/actors/game_object.h"
#include "stage/actors/hero_actor.h"
#include "stage/actors/item_object.h"
#include "stage/actors/serial_index.h"

// The heroes, by player index. An index outside them is logged, asks the program to close
// and yields a stand-by hero, like every checked container.
class HeroVector {
public:
    using iterator = std::deque<cHeroActor>::iterator;

    // Every hero is destroyed, then `count` new default heroes are made.
    void Reset(std::size_t count);
    void Clear() { m_heroes.clear(); }
    // Inline: the tick asks for the hero dozens of times a frame.
    cHeroActor& operator[](int index) {
        if (__builtin_expect(index >= 0 && static_cast<std::size_t>(index) < m_heroes.size(), 1))
            return m_heroes[static_cast<std::size_t>(index)];
        return OutOfRange(index);
    }
    std::size_t Size() const { return m_heroes.size(); }
    bool Empty() const { return m_heroes.empty(); }
    iterator begin() { return m_heroes.begin(); }
    iterator end() { return m_heroes.end(); }

private:
    // The logged report and the stand-in of an index outside the heroes.
    cHeroActor& OutOfRange(int index);

    std::deque<cHeroActor> m_heroes;
};

// The heroes, characters and items themselves are members of the stage state
// (stage_state.h): Stage.Player, Stage.CharaList and Stage.ItemList.

// The block characters of a character list are its sub-list (game_object.h), in list order:
// the passes in which the actors meet the block characters visit only them. A character joins
// or leaves it whenever its record is set (at its placement or summon, or when it is given
// another record), through NoteBlockCharaFlag; its removal from the list takes it out.
void NoteBlockCharaFlag(ObjectList<cCharaActor>& list, cCharaActor& chara);
inline const std::vector<cCharaActor*>& BlockCharas(const ObjectList<cCharaActor>& list) {
    return list.SubList();
}
// Whether there is none, asked without closing the gaps of removals (a question every actor
// asks in every tick).
inline bool NoBlockCharas(const ObjectList<cCharaActor>& list) {
    return list.SubListEmpty();
}

// The first hero, or null while there is none.
cHeroActor* FirstHero();
// The first character in list order with that serial, or null (serial_index.h).
cCharaActor* FindCharaBySerial(std::int32_t serial);
// The first hero with that serial, else the first character with it, else null.
cActorBase* FindActorBySerial(std::int32_t serial);
// The same, the character answered from `held` while that answer stands (serial_index.h), and
// `held` made to hold a new one otherwise.
cActorBase* FindActorBySerial(std::int32_t serial, HeldSerial& held);
// The hero or the character of that id, or null when it is gone.
cActorBase* FindActorById(ObjectId id);
