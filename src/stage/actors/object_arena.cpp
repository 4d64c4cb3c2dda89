#include "stage/actors/object_arena.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>

namespace {

constexpr std::size_t kLine = 64;
constexpr std::size_t kBlockBytes = ObjectArena::kBlockBytes;
// Larger objects would leave too few slots in a block to be worth one.
constexpr std::size_t kMaxSlotBytes = kBlockBytes / 64;

constexpr std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

void* HeapAllocate(std::size_t bytes, std::size_t alignment) {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        return ::operator new(bytes, std::align_val_t(alignment));
    return ::operator new(bytes);
}

void HeapFree(void* object, std::size_t alignment) {
    if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__)
        ::operator delete(object, std::align_val_t(alignment));
    else
        ::operator delete(object);
}

// Gives a block back to the system, its slots unpoisoned first (AddBlock poisons them all, and
// Free each freed one): the sanitizer's marks outlive the mapping, and the next mapping at that
// address, the store's own or the general heap's, is fresh memory.
void FreeBlock(void* block, std::size_t first, std::size_t slotBytes) {
    ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(block) + first, slotBytes);
    plat::FreeLargeBlock(block, kBlockBytes);
}

}  // namespace

// The head of a block, at its start: how many of its slots are free, and one bit a slot, set
// while the slot is free. The slots follow from m_first on.
struct ObjectArena::Block {
    std::size_t freeSlots = 0;
    std::uint64_t* Bits() { return reinterpret_cast<std::uint64_t*>(this + 1); }
    const std::uint64_t* Bits() const { return reinterpret_cast<const std::uint64_t*>(this + 1); }
};

ObjectArena::~ObjectArena() {
    for (Block* block : m_blocks) FreeBlock(block, m_first, m_slots * m_stride);
}

bool ObjectArena::Serves(std::size_t bytes, std::size_t alignment) const {
    if (alignment > kLine || bytes == 0) return false;
    return m_bytes == 0 ? bytes <= kMaxSlotBytes : bytes == m_bytes;
}

void ObjectArena::Layout(std::size_t bytes, std::size_t lead) {
    m_bytes = bytes;
    m_pad = (kLine - lead % kLine) % kLine;
    m_stride = RoundUp(m_pad + bytes, kLine);
    auto first = [](std::size_t slots) {
        return RoundUp(sizeof(Block) + (slots + 63) / 64 * sizeof(std::uint64_t), kLine);
    };
    std::size_t slots = kBlockBytes / m_stride;
    while (first(slots) + slots * m_stride > kBlockBytes) --slots;
    m_slots = slots;
    m_first = first(slots);
}

void* ObjectArena::Allocate(std::size_t bytes, std::size_t alignment, std::size_t lead) {
    if (!Serves(bytes, alignment)) return HeapAllocate(bytes, alignment);
    if (m_bytes == 0) Layout(bytes, lead);
    for (;;) {
        if (m_cursorBlock < m_blocks.size()) {
            Block& block = *m_blocks[m_cursorBlock];
            std::size_t slot = 0;
            if (block.freeSlots != 0 && NextFree(block, m_cursorSlot, slot)) {
                block.Bits()[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
                --block.freeSlots;
                --m_free;
                m_cursorSlot = slot + 1;
                char* object = reinterpret_cast<char*>(&block) + m_first + slot * m_stride + m_pad;
                ASAN_UNPOISON_MEMORY_REGION(object, m_bytes);
                return object;
            }
            ++m_cursorBlock;
            m_cursorSlot = 0;
            continue;
        }
        // Past the last block: the gaps behind while there are enough of them, else a new block.
        if (m_free > 0 && m_free * 4 >= m_capacity) {
            m_cursorBlock = 0;
            m_cursorSlot = 0;
            continue;
        }
        AddBlock();
    }
}

void ObjectArena::Free(void* object, std::size_t bytes, std::size_t alignment) {
    if (!object) return;
    if (m_bytes == 0 || bytes != m_bytes || alignment > kLine) {
        HeapFree(object, alignment);
        return;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    Block* block = reinterpret_cast<Block*>(at & ~(std::uintptr_t{kBlockBytes} - 1));
    const std::size_t slot = (at - reinterpret_cast<std::uintptr_t>(block) - m_first) / m_stride;
    block->Bits()[slot / 64] |= std::uint64_t{1} << (slot % 64);
    ++block->freeSlots;
    ++m_free;
    ASAN_POISON_MEMORY_REGION(object, m_bytes);
    // Empty blocks go while the others would keep three quarters of their slots free without
    // them (a volley that leaves and comes back every few ticks would otherwise have its blocks
    // mapped and cleared anew each time); the
    // last one stays, so that a list of a few objects that come and go does not map a block
    // for each. They are looked for when a block empties: one that emptied before, when the
    // others were fuller, may go now.
    if (block->freeSlots == m_slots) {
        while (m_blocks.size() > 1 && (m_free - m_slots) * 4 >= 3 * (m_capacity - m_slots)) {
            const auto empty = std::find_if(m_blocks.begin(), m_blocks.end(), [&](const Block* b) {
                return b->freeSlots == m_slots;
            });
            if (empty == m_blocks.end()) break;
            ReleaseBlock(static_cast<std::size_t>(empty - m_blocks.begin()));
        }
    }
}

void ObjectArena::AddBlock() {
    m_blocks.reserve(m_blocks.size() + 1);
    void* memory = plat::AllocateLargeBlock(kBlockBytes);
    if (!memory) throw std::bad_alloc();
    Block* block = new (memory) Block;
    block->freeSlots = m_slots;
    std::uint64_t* bits = block->Bits();
    const std::size_t words = (m_slots + 63) / 64;
    std::fill(bits, bits + words, ~std::uint64_t{0});
    if (m_slots % 64 != 0) bits[words - 1] = (std::uint64_t{1} << (m_slots % 64)) - 1;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(block) + m_first, m_slots * m_stride);
    m_blocks.push_back(block);
    m_capacity += m_slots;
    m_held += kBlockBytes;
    m_free += m_slots;
}

void ObjectArena::ReleaseBlock(std::size_t index) {
    Block* block = m_blocks[index];
    m_capacity -= m_slots;
    m_held -= kBlockBytes;
    m_free -= m_slots;
    if (index < m_cursorBlock)
        --m_cursorBlock;
    else if (index == m_cursorBlock)
        m_cursorSlot = 0;
    m_blocks.erase(m_blocks.begin() + static_cast<std::ptrdiff_t>(index));
    FreeBlock(block, m_first, m_slots * m_stride);
}

bool ObjectArena::NextFree(const Block& block, std::size_t from, std::size_t& slot) const {
    if (from >= m_slots) return false;
    const std::uint64_t* bits = block.Bits();
    const std::size_t words = (m_slots + 63) / 64;
    std::size_t word = from / 64;
    std::uint64_t free = bits[word] & (~std::uint64_t{0} << (from % 64));
    for (;;) {
        if (free != 0) {
            slot = word * 64 + static_cast<std::size_t>(std::countr_zero(free));
            return true;
        }
        if (++word == words) return false;
        free = bits[word];
    }
}
