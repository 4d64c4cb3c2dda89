// A walk over a list of objects that may add or remove objects on the way: the ids are taken
// before it starts, in list order, and each object is visited as the id finds it then (null
// when it is gone; objects added on the way are not visited). While the list has not changed
// since the ids were taken, the objects found then still stand for them, so a walk in which
// nothing is added or removed looks nothing up, and a walk taken again over a list that has not
// changed keeps what it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage/actors/game_object.h"

template <class T>
class ObjectWalk {
public:
    explicit ObjectWalk(ObjectList<T>& list) : m_list(list), m_stamp(list.Stamp()) { Collect(); }
    ObjectWalk(const ObjectWalk&) = delete;
    ObjectWalk& operator=(const ObjectWalk&) = delete;

    // A new walk over the list as it is now.
    void Retake() {
        if (m_list.Stamp() == m_stamp) return;
        m_stamp = m_list.Stamp();
        Collect();
    }

    std::size_t Size() const { return m_ids.size(); }
    // The i-th object of the walk, or null when it is gone.
    T* operator[](std::size_t i) const {
        return m_list.Stamp() == m_stamp ? m_objects[i] : m_list.Find(m_ids[i]);
    }

private:
    void Collect() {
        m_ids = m_list.IdsInOrder();
        m_objects = m_list.InOrder();
    }

    ObjectList<T>& m_list;
    std::uint64_t m_stamp;
    std::vector<ObjectId> m_ids;
    std::vector<T*> m_objects;
};
