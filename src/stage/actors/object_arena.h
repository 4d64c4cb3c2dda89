// A store for the objects of one list that hands out their memory in the order they are
// made, so that a walk over the list in its order walks through memory in that order too.
//
// Objects of a list made one by one from the general heap end up wherever the heap has room:
// once many have come and gone, neighbours in the list lie megabytes apart, and a walk over a
// few hundred thousand of them waits for the memory (and for the address translation) at
// every object. Here the objects lie in large blocks, each a large page, in slots of one
// size. A cursor goes up through the slots of the blocks in turn and hands out the next free
// one: objects made one after another lie one after another, and those made after a freed
// slot was passed lie after it. When the cursor reaches the end of the last block, it starts
// again from the first while a quarter of all slots are free (filling the gaps in address
// order, so that a walk still goes up through memory, in a few long sweeps), and adds a block
// otherwise.
// A block whose objects are all gone is given back while three quarters of the slots of the
// others would still be free without it. Objects that go from the last made back leave whole
// blocks empty, and the store then holds at most about four times what its objects need. In
// any other order a block stays while one of its objects lives: a few objects spread over many
// blocks keep them all (objects cannot move, for pointers to them must stay good), so the
// store's memory is bounded by no multiple of its objects'. It says what it holds
// (HeldBytes, IdleBytes), and the budget of the live objects counts it (live_object_budget.h).
//
// A slot is a whole number of cache lines and starts on a line, so that the members of every
// object lie on the same lines of its slot, and a walk that reads a few members reads the
// same few lines of each. Which byte of the object starts a line is the object's class's to
// say (ArenaLineStart): its first, unless the walks read a run of members from its middle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/os/large_pages.h"

class ObjectArena {
public:
    // The size of a block, and its alignment.
    static constexpr std::size_t kBlockBytes = plat::kLargePageBytes;

    ObjectArena() = default;
    ObjectArena(const ObjectArena&) = delete;
    ObjectArena& operator=(const ObjectArena&) = delete;
    ~ObjectArena();

    // Memory for one object of `bytes` whose byte `lead` is to start a line: the bytes before
    // it are a container's own (the links of a list's node) and those of the element that come
    // before the run its walks read. The first request fixes the size of a slot and the lead;
    // a request of another size, or an alignment a line does not give, is the general heap's.
    void* Allocate(std::size_t bytes, std::size_t alignment, std::size_t lead = 0);
    // Gives back what Allocate gave for that size and alignment.
    void Free(void* object, std::size_t bytes, std::size_t alignment);

    // The slots of every block, and those of them free.
    std::size_t Capacity() const { return m_capacity; }
    std::size_t FreeSlots() const { return m_free; }
    std::size_t Blocks() const { return m_blocks.size(); }
    // The bytes its blocks take, and those of them that no live object's slot takes: the free
    // slots, and each block's head and its end past the last slot.
    std::size_t HeldBytes() const { return m_held; }
    std::size_t IdleBytes() const { return HeldBytes() - (m_capacity - m_free) * m_stride; }

private:
    struct Block;

    bool Serves(std::size_t bytes, std::size_t alignment) const;
    void Layout(std::size_t bytes, std::size_t lead);
    void AddBlock();
    void ReleaseBlock(std::size_t index);
    // The first free slot of the block at or after `from`; false when none.
    bool NextFree(const Block& block, std::size_t from, std::size_t& slot) const;

    std::size_t m_bytes = 0;   // the size a slot serves (0: none asked yet)
    std::size_t m_stride = 0;  // the distance between slots
    std::size_t m_pad = 0;     // from the start of a slot (on a line) to the object
    std::size_t m_slots = 0;   // slots in a block
    std::size_t m_first = 0;   // the place of the first slot in a block
    std::vector<Block*> m_blocks;
    std::size_t m_capacity = 0;
    std::size_t m_held = 0;  // the bytes of the blocks
    std::size_t m_free = 0;
    // Where the next slot is looked for: a block of m_blocks and a slot in it.
    std::size_t m_cursorBlock = 0;
    std::size_t m_cursorSlot = 0;
};

// The byte of an element that starts a line: its first, unless its class names the first byte
// of the run of members that the walks over its list read, which then takes the fewest lines.
template <class Value>
struct ArenaLineStart {
    static constexpr std::size_t value = 0;
};

// The allocator of a container whose elements are served by one store. Copies share it (a
// container moved takes its store along, and the elements stay where they are); a default
// one makes a store of its own. `Value` is the element: a container that allocates nodes
// around it (a list's links before it) gets them placed so that the element starts on a line
// (or its ArenaLineStart byte does).
template <class T, class Value = T>
class ArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    ArenaAllocator() : m_arena(std::make_shared<ObjectArena>()) {}
    // Declared, so that a move copies: the source keeps the store and can still serve.
    ArenaAllocator(const ArenaAllocator&) = default;
    ArenaAllocator& operator=(const ArenaAllocator&) = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U, Value>& other) : m_arena(other.Arena()) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        // The node's own part lies before the element, and the element's line start in it.
        constexpr std::size_t kLead = (sizeof(T) > sizeof(Value) ? sizeof(T) - sizeof(Value) : 0) +
                                      ArenaLineStart<Value>::value;
        static_assert(kLead % alignof(T) == 0, "a line start that keeps the node's alignment");
        return static_cast<T*>(m_arena->Allocate(n * sizeof(T), alignof(T), kLead));
    }
    void deallocate(T* p, std::size_t n) { m_arena->Free(p, n * sizeof(T), alignof(T)); }

    const std::shared_ptr<ObjectArena>& Arena() const { return m_arena; }

    template <class U>
    friend bool operator==(const ArenaAllocator& a, const ArenaAllocator<U, Value>& b) {
        return a.m_arena == b.Arena();
    }

private:
    std::shared_ptr<ObjectArena> m_arena;
};
