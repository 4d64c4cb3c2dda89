// The root of every run-time object of a running stage (characters, the hero, items,
// projectiles): position and box in map dots, the sprite rectangle, the base animation,
// velocity and facing, and the virtual operations through which the stage engine moves an
// object without knowing its class.
//
// Objects are created and destroyed while others still hold references to them (hit lists,
// touched items, the actors that hit another one). Pointers are fine while both live; where
// a reference may outlive its object it holds the object's id instead: a number handed out
// once per process and never reused, so a freed object can never be mistaken for a newer one
// that happens to sit at the same address.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gfx/timing/anim_pattern.h"
#include "platform/os/trunc.h"
#include "stage/actors/object_arena.h"

class cCommandInstance;
class cActorBase;
class cEdAreaLimit;

// 0 names no object.
using ObjectId = std::uint64_t;
inline constexpr ObjectId kNoObject = 0;

// A fresh id; never the same twice in a process.
ObjectId NewObjectId();

// The id as a member: a copy of an object is another object, so copying gives the copy a
// fresh id and assigning keeps the destination's own. Members that hold it can then be
// copied by defaulted copy operations without handing their identity on.
class ObjectIdentity {
public:
    ObjectIdentity() : m_id(NewObjectId()) {}
    ObjectIdentity(const ObjectIdentity&) : m_id(NewObjectId()) {}
    ObjectIdentity& operator=(const ObjectIdentity&) { return *this; }
    ObjectId Get() const { return m_id; }

private:
    ObjectId m_id;
};

// Left, top, right, bottom; right and bottom are the last dot inside.
struct IntRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const IntRect&, const IntRect&) = default;
};
struct DoubleRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const DoubleRect&, const DoubleRect&) = default;
};

// Where the view is, as the screen tests of many objects in one walk read it: both scroll
// positions, and the whole dots of each that the screen rectangle subtracts. A walk asks
// the axes once (CurrentViewPlace) rather than once per object.
struct ViewPlace {
    double sx = 0;
    double sy = 0;
    double ix = 0;
    double iy = 0;
    // The far edges, sx + the view's width and sy + its height: added once for the walk.
    double sxEnd = 0;
    double syEnd = 0;
};

// An unlimited life.
inline constexpr std::int32_t kLifeUnlimited = 2147483647;

// Object-level constants of the map: a block is 32 dots, a half block 16.
inline constexpr int kBlockDots = 32;
inline constexpr int kHalfBlockDots = 16;
inline constexpr int kViewW = 640;
inline constexpr int kViewH = 480;

// The giant scale of a record, 1 to 10. A damaged file's 0, negative or larger value would
// shift and scale the object by nonsense, so it is held to that range.
inline constexpr std::int32_t kMaxGiantSize = 10;
inline std::int32_t GiantScale(std::int32_t n) {
    return n < 1 ? 1 : (n > kMaxGiantSize ? kMaxGiantSize : n);
}

// a × b as the 32-bit machine product: sizes from a damaged file may not fit, and the
// product then wraps instead of being undefined.
inline std::int32_t WrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(a) * b);
}

// A 64-bit sum as the 32-bit machine value: sizes and counts from a damaged file may not
// fit, and the sum then wraps instead of being undefined.
inline std::int32_t Wrap32(std::int64_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

// The flight kinds 1 to 3 fly; 0 and anything else walk (as SetFlyMode takes them).
inline bool IsFlyingKind(int kind) {
    return kind >= 1 && kind <= 3;
}

// The offsets of a w × h box inside the 32-dot cell of its sprite: centred across, and
// centred or standing on the bottom down.
inline void BoxOffsetsInCell(std::int32_t w, std::int32_t h, std::int32_t bottomAligned,
                             std::int32_t& offX, std::int32_t& offY) {
    offX = Wrap32((std::int64_t{kBlockDots} - w) >> 1);
    offY = bottomAligned ? Wrap32(std::int64_t{kBlockDots} - h)
                         : Wrap32((std::int64_t{kBlockDots} - h) >> 1);
}

class cGameObject {
public:
    cGameObject();
    // The root part of a new object as a copy of another (a template projectile, say); the
    // new object has an id of its own.
    cGameObject(const cGameObject& source) = default;
    cGameObject& operator=(const cGameObject& source) = default;
    virtual ~cGameObject();

    // --- Virtual operations. The root does nothing in the last ten. ---
    // Copies every root field, the animation pattern included (not the id).
    virtual void CopyFrom(const cGameObject& source);
    // Box and sprite sizes and offsets become newScale × their scale-1 values; then the
    // x adjustment, AdjustForScale and ScaleHitBoxes. Nothing when the scales are equal.
    virtual void SetScale(int newScale, int oldScale);
    virtual void ScaleHitBoxes(int scale);
    virtual void AdjustForScale(int newScale, int oldScale);
    virtual void UpdateHitBoxX();
    virtual void UpdateHitBoxY();
    virtual void SetPos(int x, int y);
    virtual void MoveTo(int x, int y, cCommandInstance* cmd);
    virtual void SetCenterX(int x);
    virtual void MoveToX(int x, cCommandInstance* cmd);
    virtual void SetCenterY(int y);
    virtual void MoveToY(int y, cCommandInstance* cmd);

    ObjectId Id() const { return m_Identity.Get(); }

    // --- Geometry and movement (actor_geometry.cpp). ---
    // Stores the values, the life unlimited, the base animation of the step table (when given:
    // a static constant, whose sequences every object made from it shares) with its first
    // sequence forced; both offset pairs, sprite and box sizes
    // at scale 1 and current alike; both velocities 0, not present, not on screen; then
    // SetFlyMode.
    void Init(int serial, int op, int group, int graphicNo, const ANIMSTEPDEF* const* steps,
              int firstSeq, int offsetX, int offsetY, int boxW, int boxH, int spriteW, int spriteH,
              int facingRight, int flyMode, int cloneValue);
    // The status flag 飛行 0..3 onto the flying flag and the block mode; other values as 0.
    void SetFlyMode(int mode);
    int FacingSign() const { return m_bFacingRight ? 1 : -1; }

    void UpdateScreenRect();
    void UpdateScreenRect(const ViewPlace& view) {
        m_rcScreen.left = plat::TruncToInt(m_dX - m_nOffsetX - view.ix);
        m_rcScreen.right =
            static_cast<std::int32_t>(std::int64_t{m_rcScreen.left} + m_nSpriteW - 1);
        m_rcScreen.top = plat::TruncToInt(m_dY - m_nOffsetY - view.iy);
        m_rcScreen.bottom =
            static_cast<std::int32_t>(std::int64_t{m_rcScreen.top} + m_nSpriteH - 1);
    }
    int IsOnScreen() const;
    int IsOnScreen(const ViewPlace& view) const {
        return InViewX(view.sx, view.sxEnd) && InViewY(view.sy, view.syEnd);
    }
    int IsInView(int ignoreX, int ignoreY) const;
    int IsInView(int ignoreX, int ignoreY, const ViewPlace& view) const {
        return (ignoreX || InViewX(view.sx, view.sxEnd)) &&
               (ignoreY || InViewY(view.sy, view.syEnd));
    }
    // The two halves of IsInView, with the view's place given: a walk over many objects asks
    // the axes for it once (and may add the far edge once too).
    bool InViewX(double sx) const { return InViewX(sx, sx + kViewW); }
    bool InViewY(double sy) const { return InViewY(sy, sy + kViewH); }
    bool InViewX(double sx, double sxEnd) const { return m_dRight >= sx && sxEnd > m_dX; }
    bool InViewY(double sy, double syEnd) const { return m_dBottom >= sy && syEnd > m_dY; }
    int IsInStage(int wholeMap) const;
    int TouchesSolidBlock() const;
    int RectOverlaps(double left, double top, double right, double bottom) const;
    // 1 when the object, off screen, has passed a flagged side of the area by its margin, or
    // touches the border of the map; the play frame then removes it.
    int IsOutOfArea(const cEdAreaLimit& area) const;

    int ClampX(int mode);
    int ClampY(int mode);
    int MoveX(int mode);
    int MoveY(int mode);
    void Decelerate(double& velocity, int apply) const;
    // x −= (new − old) × (base box w >> 1), then ClampX (2); nothing when equal.
    void AdjustX(int newScale, int oldScale);

    // Jump physics in dots and ticks: the upward speed that reaches h dots under the
    // stage's gravity (damped for the player), the same for n half blocks, and the time to
    // the top of a jump of n half blocks in tenths of a second, plus one.
    double JumpSpeedForHeight(double h) const;
    double JumpSpeedForHbl(int n) const;
    int JumpTime(int n) const;

    // The sprite's centre in view coordinates (screen rectangle, integer halving).
    int CenterX() const {
        return static_cast<std::int32_t>(std::int64_t{m_rcScreen.left} + m_nSpriteW / 2);
    }
    int CenterY() const {
        return static_cast<std::int32_t>(std::int64_t{m_rcScreen.top} + m_nSpriteH / 2);
    }

    // --- Fields, in order (but for the motion, the id and the place: see below). ---
    std::int32_t m_nSerial = 0;
    std::int32_t m_nLifeFrames = 0;
    std::int16_t m_nCloneValue = 0;
    std::int32_t m_nGraphicNo = 0;
    cAnimPattern m_AnimPattern;
    IntRect m_rcScreen;
    std::int32_t m_nOffsetX = 0;
    std::int32_t m_nOffsetY = 0;
    std::int32_t m_nSpriteW = 0;
    std::int32_t m_nSpriteH = 0;
    std::int32_t m_nBaseOffsetX = 0;
    std::int32_t m_nBaseOffsetY = 0;
    std::int32_t m_nBaseSpriteW = 0;
    std::int32_t m_nBaseSpriteH = 0;
    double m_dStopDecel = 0;
    std::int32_t m_bDecelX = 0;
    std::int32_t m_bDecelY = 0;
    std::int32_t m_nBaseBoxW = 0;
    std::int32_t m_nBaseBoxH = 0;
    // The velocity a move command builds up (a shot's acceleration per axis, 0 for a shot
    // that has none, which then never reads it).
    double m_dMoveVX = 0;
    double m_dMoveVY = 0;

private:
    // The walks over a list find the ids in the list's own arrays, not here.
    ObjectIdentity m_Identity;

public:
    // What a tick moves and a walk over many objects reads lies together at the end, before
    // the members of the derived classes: the velocities, the operator, group and cells, the
    // box, the facing and the flight; then the place and the presence flags, which the walks
    // over every object of a large list (the presence pass, the hit pass, the draw) read and
    // little else. A volley of a hundred thousand shots is walked a few times a tick, and the
    // cost of a walk is the memory it touches: a shot's own members go on from here
    // (projectile.h).
    double m_dVX = 0;
    double m_dVY = 0;
    std::int32_t m_nOperator = 0;  // 0 player, 1 computer
    std::int32_t m_nGroup = 0;     // 0..7
    std::int32_t m_nCellLeft = 0;
    std::int32_t m_nCellTop = 0;
    std::int32_t m_nCellRight = 0;
    std::int32_t m_nCellBottom = 0;
    std::int32_t m_bFacingRight = 0;
    std::int32_t m_bScrollSync = 0;
    std::int32_t m_nBoxW = 0;
    std::int32_t m_nBoxH = 0;
    std::int32_t m_bFlying = 0;
    std::uint8_t m_nBlockMode = 0;  // 0 passes through blocks, 1 collides, 2 dies on contact
    double m_dX = 0;
    double m_dY = 0;
    double m_dRight = 0;
    double m_dBottom = 0;
    std::int32_t m_bPresent = 0;
    std::int32_t m_bOnScreen = 0;
};

// The object's box as the collision passes see it: its place and far edges, in stage dots.
inline DoubleRect BoxOf(const cGameObject& object) {
    return {object.m_dX, object.m_dY, object.m_dRight, object.m_dBottom};
}

// A list of objects whose elements keep their address while others are added and removed,
// so pointers between living objects stay valid; ids find an object that may be gone, in
// constant time, so that a walk over the list can ask after every step whether the objects
// it knows are still there.
//
// Some of the objects may also be kept in a sub-list, in list order, so that a pass that
// concerns only those few does not walk past all the others (the characters keep their block
// characters there). List order is the order of the ids, because Add appends and every new
// object has a larger id than all before it; removing an object takes it out of the sub-list.
//
// Every change of the members (an object added or removed, the list cleared or moved in) gives
// the list a new stamp, a number never handed out before: a walk that saw the stamp unchanged
// knows that the objects it found are all still there, without looking each up again.
//
// The list also keeps its objects' addresses and ids in arrays, in list order: a walk over
// every object then knows the next one before the current one is read, instead of following
// the links from node to node. A removal costs a constant (and a search by halves for the
// place): it leaves a gap in the arrays where the object was, instead of moving every later
// one down, so that a walk that removes thousands of objects does not copy the arrays once per
// object. The gaps are closed, in one pass that keeps the order, by the next read of the
// arrays (InOrder, IdsInOrder, CollectIds, SubList) or by an Add that finds them full: a
// reader that reads once per pass pays once for all the removals of that pass, and what it
// reads never holds a gap.
//
// Its objects come from the general heap, unless their class names another allocator by
// ObjectListAllocator: a class of which a list holds hundreds of thousands, walked a few times a
// tick, keeps them in list order in memory (object_arena.h).
template <class T>
struct ObjectListAllocator {
    using type = std::allocator<T>;
};
// The shots: a volley holds hundreds of thousands, and they come and go by the thousand every
// tick. Named here, beside the list, so that every list of them is the same type.
class cProjectile;
template <>
struct ObjectListAllocator<cProjectile> {
    using type = ArenaAllocator<cProjectile>;
};

template <class T>
class ObjectList {
public:
    using Items = std::list<T, typename ObjectListAllocator<T>::type>;
    using iterator = typename Items::iterator;
    using const_iterator = typename Items::const_iterator;

    ObjectList() = default;
    // The index points into this list's own nodes: a list is never copied.
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    // A move takes the nodes themselves, so the index still points into the list that holds
    // them; the stage state is reset by moving a new one in. Both lists have changed.
    ObjectList(ObjectList&& other) noexcept
        : m_items(std::move(other.m_items)),
          m_store(StoreOf(m_items)),
          m_index(std::move(other.m_index)),
          m_subList(std::move(other.m_subList)),
          m_subIds(std::move(other.m_subIds)),
          m_subGaps(other.m_subGaps),
          m_subFirstGap(other.m_subFirstGap),
          m_order(std::move(other.m_order)),
          m_orderIds(std::move(other.m_orderIds)),
          m_gaps(other.m_gaps),
          m_firstGap(other.m_firstGap) {
        other.Clear();
    }
    ObjectList& operator=(ObjectList&& other) noexcept {
        if (&other == this) return *this;
        m_items = std::move(other.m_items);
        m_store = StoreOf(m_items);
        m_index = std::move(other.m_index);
        m_subList = std::move(other.m_subList);
        m_subIds = std::move(other.m_subIds);
        m_subGaps = other.m_subGaps;
        m_subFirstGap = other.m_subFirstGap;
        m_order = std::move(other.m_order);
        m_orderIds = std::move(other.m_orderIds);
        m_gaps = other.m_gaps;
        m_firstGap = other.m_firstGap;
        m_stamp = NewObjectId();
        other.Clear();
        return *this;
    }

    template <class... Args>
    T& Add(Args&&... args) {
        // Room first, so that the object, once made, can be put in without a failure. Full
        // arrays that hold gaps are closed up rather than grown.
        if (m_order.size() == m_order.capacity()) CloseGaps();
        if (m_order.size() == m_order.capacity()) m_order.reserve(2 * m_order.size() + 16);
        if (m_orderIds.size() == m_orderIds.capacity())
            m_orderIds.reserve(2 * m_orderIds.size() + 16);
        T& item = m_items.emplace_back(std::forward<Args>(args)...);
        try {
            m_index[item.Id()] = std::prev(m_items.end());
        } catch (...) {
            // No object without its index entry.
            m_items.pop_back();
            throw;
        }
        m_order.push_back(&item);
        m_orderIds.push_back(item.Id());
        m_stamp = NewObjectId();
        return item;
    }
    iterator Erase(iterator it) {
        Unlink(it->Id());
        m_index.erase(it->Id());
        return m_items.erase(it);
    }
    // Removes the object of that id; false when none has it.
    bool Remove(ObjectId id) {
        const auto found = m_index.find(id);
        if (found == m_index.end()) return false;
        Unlink(id);
        m_items.erase(found->second);
        m_index.erase(found);
        return true;
    }
    // Removes the object at `place` of InOrder(), as Remove of its id does; false when that
    // place is a gap or past the end. The array must not have been read again since the caller
    // took the place from it (a read closes the gaps and moves the objects down): a walk over
    // it that removes the object it stands on knows its place without the search by halves of
    // Remove, which in a list of hundreds of thousands waits for memory at most of its steps.
    bool RemoveAt(std::size_t place) {
        if (place >= m_order.size() || !m_order[place]) return false;
        const ObjectId id = m_orderIds[place];
        const auto found = m_index.find(id);
        if (found == m_index.end()) return false;
        m_stamp = NewObjectId();
        if (!m_subIds.empty()) MarkGap(m_subIds, m_subList, m_subGaps, m_subFirstGap, id);
        MakeGap(m_order, m_gaps, m_firstGap, place);
        m_items.erase(found->second);
        m_index.erase(found);
        return true;
    }
    // Puts an object of this list into the sub-list or takes it out; nothing when it is
    // already where it should be, or is not in this list.
    void SetInSubList(T& item, bool in) {
        if (Find(item.Id()) != &item) return;
        CloseSubGaps();
        const std::size_t at = static_cast<std::size_t>(
            std::lower_bound(m_subIds.begin(), m_subIds.end(), item.Id()) - m_subIds.begin());
        const bool there = at < m_subIds.size() && m_subIds[at] == item.Id();
        const auto offset = static_cast<std::ptrdiff_t>(at);
        if (in && !there) {
            // Room in both first, so that the two stay alike.
            if (m_subList.size() == m_subList.capacity())
                m_subList.reserve(2 * m_subList.size() + 16);
            if (m_subIds.size() == m_subIds.capacity()) m_subIds.reserve(2 * m_subIds.size() + 16);
            m_subList.insert(m_subList.begin() + offset, &item);
            m_subIds.insert(m_subIds.begin() + offset, item.Id());
        } else if (!in && there) {
            m_subList.erase(m_subList.begin() + offset);
            m_subIds.erase(m_subIds.begin() + offset);
        }
    }
    // The objects of the sub-list, in list order. Valid until the list changes.
    const std::vector<T*>& SubList() const {
        CloseSubGaps();
        return m_subList;
    }
    // Whether the sub-list is empty, its gaps left as they are: every place in it a gap.
    bool SubListEmpty() const { return m_subList.size() == m_subGaps; }
    // The object of that id, or null when it is gone (or never was here).
    T* Find(ObjectId id) {
        const auto found = m_index.find(id);
        return found == m_index.end() ? nullptr : &*found->second;
    }
    const T* Find(ObjectId id) const { return const_cast<ObjectList*>(this)->Find(id); }
    // The ids of the objects in list order: a walk that may add or remove objects goes over
    // these and finds each again.
    void CollectIds(std::vector<ObjectId>& ids) const { ids = IdsInOrder(); }
    // The objects and their ids in list order. Valid until the list changes.
    const std::vector<T*>& InOrder() const {
        CloseGaps();
        return m_order;
    }
    const std::vector<ObjectId>& IdsInOrder() const {
        CloseGaps();
        return m_orderIds;
    }
    void Clear() {
        m_stamp = NewObjectId();
        m_subList.clear();
        m_subIds.clear();
        m_subGaps = 0;
        m_order.clear();
        m_orderIds.clear();
        m_gaps = 0;
        m_items.clear();
        m_index.clear();
    }
    std::size_t Size() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    // The store its objects lie in, or null when they are the general heap's.
    const ObjectArena* Store() const { return m_store; }
    // Changes whenever an object is added or removed (see above).
    std::uint64_t Stamp() const { return m_stamp; }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

private:
    // The store of a list whose allocator has one (looked up once: a copy of the allocator
    // costs a count kept by atomic steps).
    static const ObjectArena* StoreOf(const Items& items) {
        if constexpr (requires { items.get_allocator().Arena(); })
            return items.get_allocator().Arena().get();
        else
            return nullptr;
    }
    // An object leaving the list: a new stamp, and a gap where it stood in the sub-list and
    // the arrays.
    void Unlink(ObjectId id) {
        m_stamp = NewObjectId();
        if (!m_subIds.empty()) MarkGap(m_subIds, m_subList, m_subGaps, m_subFirstGap, id);
        MarkGap(m_orderIds, m_order, m_gaps, m_firstGap, id);
    }
    // The place of the id in ids (ascending; a gap keeps the id that stood there), and a gap
    // made there in objects; `first` is the first gap's place while there are gaps.
    static void MarkGap(const std::vector<ObjectId>& ids, std::vector<T*>& objects,
                        std::size_t& gaps, std::size_t& first, ObjectId id) {
        auto at = std::lower_bound(ids.begin(), ids.end(), id);
        if (at == ids.end() || *at != id) return;
        MakeGap(objects, gaps, first, static_cast<std::size_t>(at - ids.begin()));
    }
    // A gap at the place, unless there is one already.
    static void MakeGap(std::vector<T*>& objects, std::size_t& gaps, std::size_t& first,
                        std::size_t place) {
        T*& slot = objects[place];
        if (!slot) return;
        slot = nullptr;
        if (gaps == 0 || place < first) first = place;
        ++gaps;
    }
    // Both arrays without their gaps, in the order they had. What lies before the first gap
    // stays where it is: a pass that removed a few objects near the end moves only those
    // after them.
    static void Compact(std::vector<ObjectId>& ids, std::vector<T*>& objects, std::size_t& gaps,
                        std::size_t first) {
        if (gaps == 0) return;
        std::size_t kept = first;
        for (std::size_t i = first; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            objects[kept] = objects[i];
            ids[kept] = ids[i];
            ++kept;
        }
        objects.resize(kept);
        ids.resize(kept);
        gaps = 0;
    }
    void CloseGaps() const { Compact(m_orderIds, m_order, m_gaps, m_firstGap); }
    void CloseSubGaps() const { Compact(m_subIds, m_subList, m_subGaps, m_subFirstGap); }

    Items m_items;
    const ObjectArena* m_store = StoreOf(m_items);
    std::unordered_map<ObjectId, iterator> m_index;
    // The sub-list and its ids, with the gaps of removals not yet closed (null objects).
    mutable std::vector<T*> m_subList;
    mutable std::vector<ObjectId> m_subIds;
    mutable std::size_t m_subGaps = 0;
    mutable std::size_t m_subFirstGap = 0;
    // The arrays of the whole list, likewise.
    mutable std::vector<T*> m_order;
    mutable std::vector<ObjectId> m_orderIds;
    mutable std::size_t m_gaps = 0;
    mutable std::size_t m_firstGap = 0;
    std::uint64_t m_stamp = NewObjectId();
};
