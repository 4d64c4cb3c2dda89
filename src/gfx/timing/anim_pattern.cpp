#include "gfx/timing/anim_pattern.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// The sequences of a table of step arrays ended by a null pointer, each array ended by a step
// with a negative pattern.
void BuildSequences(const ANIMSTEPDEF* const* table, CheckedVector<ANIMSEQ>& out) {
    int sequences = 0;
    while (table[sequences] != nullptr) ++sequences;
    out.resize(static_cast<std::size_t>(sequences));
    for (int k = 0; k < sequences; ++k) {
        const ANIMSTEPDEF* steps = table[k];
        int count = 0;
        while (steps[count].nPattern >= 0) ++count;
        ++count;  // the closing step
        ANIMSEQ& seq = out[k];
        seq.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            seq[i].nPattern = steps[i].nPattern;
            seq[i].nFrames = steps[i].nFrames;
            seq[i].bLock = steps[i].bLock;
        }
    }
}

// The table of each shared slot, published after its sequences; a slot is taken under the
// lock, and looked up without it.
std::atomic<const ANIMSTEPDEF* const*> sharedTables[anim_detail::kSharedSlots + 1];
std::mutex sharedLock;

// The slot of the table: found, or taken and its sequences built; 0 when every slot is taken.
int SharedSlot(const ANIMSTEPDEF* const* table) {
    for (int slot = 1; slot <= anim_detail::kSharedSlots; ++slot) {
        const ANIMSTEPDEF* const* taken = sharedTables[slot].load(std::memory_order_acquire);
        if (taken == table) return slot;
        if (taken == nullptr) break;
    }
    const std::lock_guard<std::mutex> hold(sharedLock);
    for (int slot = 1; slot <= anim_detail::kSharedSlots; ++slot) {
        const ANIMSTEPDEF* const* taken = sharedTables[slot].load(std::memory_order_relaxed);
        if (taken == table) return slot;
        if (taken != nullptr) continue;
        auto sequences = std::make_unique<CheckedVector<ANIMSEQ>>();
        BuildSequences(table, *sequences);
        // Never freed: patterns anywhere may read it until the program ends.
        anim_detail::sharedSequences[slot] = sequences.release();
        sharedTables[slot].store(table, std::memory_order_release);
        return slot;
    }
    return 0;
}

}  // namespace

const CheckedVector<ANIMSEQ>* anim_detail::sharedSequences[kSharedSlots + 1] = {};

void cAnimPattern::Clear() {
    ClearSequences();
    m_nSeq = 0;
    m_nStep = 0;
    m_nCount = 0;
}

void cAnimPattern::Set(const ANIMSTEPDEF* const* table) {
    if (table == nullptr) return;
    Clear();
    BuildSequences(table, m_vecSeq);
}

void cAnimPattern::SetShared(const ANIMSTEPDEF* const* table) {
    if (table == nullptr) return;
    const int slot = SharedSlot(table);
    if (slot == 0) {
        Set(table);
        return;
    }
    Clear();
    m_nShared = slot;
}

const ANIMSTEP& cAnimPattern::CurrentStep() {
    const CheckedVector<ANIMSEQ>& sequences = Sequences();
    if (sequences.empty()) {
        // Outside the sequencer's range: the checked access reports the call once, and the
        // caller sees an unlocked step of pattern 0.
        static const ANIMSTEP none{};
        (void)sequences[m_nSeq];
        return none;
    }
    return sequences[m_nSeq][m_nStep];
}

int cAnimPattern::SetSeq(int nSeq, int bForce) {
    if (bForce == 0 && CurrentStep().bLock != 0) return 0;
    m_nSeq = nSeq;
    m_nStep = 0;
    m_nCount = 0;
    return 1;
}

int cAnimPattern::ChangeSeq(int nSeq, int bForce) {
    if (nSeq == m_nSeq) return 1;
    return SetSeq(nSeq, bForce);
}

int cAnimPattern::GetPattern() {
    return CurrentStep().nPattern;
}

int cAnimPattern::NextAnyStep() {
    const CheckedVector<ANIMSEQ>& sequences = Sequences();
    if (sequences.empty()) return 0;
    const ANIMSEQ& seq = sequences[m_nSeq];
    const ANIMSTEP& current = seq[m_nStep];
    if (current.nPattern < 0) {
        // Resting on a closing step: the end of a one-shot animation that its owner asks
        // again, or a sequence with no pattern step at all (an animation without frames).
        // Stepping on would leave the sequence; the code is returned again instead, and a
        // jump is taken without looking further, so no chain of steps can loop here.
        if (current.nPattern == ANIM_JUMP) {
            SetSeq(current.nFrames, 1);
            return CurrentStep().nPattern;
        }
        return current.nPattern;
    }
    if (++m_nCount >= current.nFrames) {
        m_nCount = 0;
        ++m_nStep;
        const ANIMSTEP& reached = seq[m_nStep];
        switch (reached.nPattern) {
            case ANIM_JUMP:
                // Never refused by a lock.
                SetSeq(reached.nFrames, 1);
                break;
            case ANIM_RESTART:
                m_nStep = 0;
                break;
            case ANIM_HOLD:
                --m_nStep;
                break;
            default:
                break;
        }
    }
    return CurrentStep().nPattern;
}
