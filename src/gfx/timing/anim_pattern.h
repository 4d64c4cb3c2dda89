// The frame sequencer of every animated thing on screen.
//
// It knows nothing of pictures: it holds one sequence of steps per animation of its owner
// (standing, walking, ...), each step a pattern number shown for a number of calls, and
// answers once per frame which pattern the owner is to draw. A sequence closes with one
// negative step: -1 holds the last pattern, -2 restarts the sequence, -3 jumps to the
// sequence named in its nFrames; any other negative value means nothing here and is handed
// back to the caller (the one-shot animations of the database end with -4).
//
// Owners copy each other whole, and the flow cues adjust the counters and the frames of a
// locked step directly, so the state is plain public data.
//
// The sequences of a constant step table may be shared instead of copied (SetShared): built
// once per table and read by every pattern made from it, so that an object made from such a
// table allocates nothing for its animation (a volley makes thousands of shots a tick). A
// shared pattern holds no sequences of its own; Sequences() is what every reader reads, and
// Set and Clear give the pattern its own sequences again.
#pragma once

#include <cstdint>

#include "base/checked_vector.h"

struct ANIMSTEP {
    std::int32_t nPattern = 0;  // 0 or more; negative only in the closing step
    std::int32_t nFrames = 0;   // calls the step stays current; the target of a -3 step
    std::int32_t bLock = 0;     // not 0: an unforced sequence change is refused

    friend bool operator==(const ANIMSTEP&, const ANIMSTEP&) = default;
};

// A step as the owners' constant step tables write it: there the lock is a byte.
struct ANIMSTEPDEF {
    std::int32_t nPattern;
    std::int32_t nFrames;
    std::uint8_t bLock;
};

using ANIMSEQ = CheckedVector<ANIMSTEP>;

namespace anim_detail {
// The shared sequences by slot (1 and up); a slot, once taken, keeps its table until the
// program ends.
inline constexpr int kSharedSlots = 16;
extern const CheckedVector<ANIMSEQ>* sharedSequences[kSharedSlots + 1];
}  // namespace anim_detail

inline constexpr std::int32_t ANIM_HOLD = -1;
inline constexpr std::int32_t ANIM_RESTART = -2;
inline constexpr std::int32_t ANIM_JUMP = -3;
// Not a code of the sequencer: the closing step of a one-shot animation, returned by Next
// when it is reached; the owner then drops the animation.
inline constexpr std::int32_t ANIM_ONESHOT_END = -4;

class cAnimPattern {
public:
    // Destroys every sequence and zeroes the counters.
    void Clear();
    // Takes the sequences of a table of step arrays ended by a null pointer, each array
    // ended by a step with a negative pattern (kept as the sequence's last step). A null
    // table changes nothing. Selects no sequence: the owner calls SetSeq with force next.
    void Set(const ANIMSTEPDEF* const* table);
    // As Set, for a table that never changes and lives as long as the program (a static
    // constant): the pattern reads the table's sequences, built by the first pattern made
    // from it, instead of a copy of its own. Once every shared slot is taken by other tables,
    // it is Set.
    void SetShared(const ANIMSTEPDEF* const* table);
    // The sequences: the pattern's own, or the shared ones of its table.
    const CheckedVector<ANIMSEQ>& Sequences() const {
        return m_nShared == 0 ? m_vecSeq : *anim_detail::sharedSequences[m_nShared];
    }
    // Whether the sequences are those of a shared table.
    bool SharesTable() const { return m_nShared != 0; }
    // 0 and no change while the current step is locked and bForce is 0; otherwise the
    // sequence starts from its first step (also when it is the current one) and 1.
    int SetSeq(int nSeq, int bForce);
    // As SetSeq, except that the current sequence goes on where it is (result 1).
    int ChangeSeq(int nSeq, int bForce);
    // One frame on; the pattern to draw now. 0 without sequences. Most calls stay on a
    // pattern step of a sequence that exists: those only count, without the checked reads.
    int Next() {
        const CheckedVector<ANIMSEQ>& sequences = Sequences();
        if (static_cast<std::uint32_t>(m_nSeq) < sequences.size()) {
            const ANIMSEQ& seq = sequences.data()[m_nSeq];
            if (static_cast<std::uint32_t>(m_nStep) < seq.size()) {
                const ANIMSTEP& current = seq.data()[m_nStep];
                if (current.nPattern >= 0 && std::int64_t{m_nCount} + 1 < current.nFrames) {
                    ++m_nCount;
                    return current.nPattern;
                }
            }
        }
        return NextAnyStep();
    }
    // Next for every state: a step that ends, a closing step, an index out of range.
    int NextAnyStep();
    // The current step's pattern, without advancing.
    int GetPattern();

    // The pattern's own sequences (empty while it shares a table's). Whoever fills them in
    // place calls Clear or ClearSequences first, so that they are what is read.
    CheckedVector<ANIMSEQ> m_vecSeq;
    std::int32_t m_nSeq = 0;
    std::int32_t m_nStep = 0;
    std::int32_t m_nCount = 0;

    // Drops every sequence, its own or shared, and keeps the counters.
    void ClearSequences() {
        m_vecSeq.Clear();
        m_nShared = 0;
    }

private:
    const ANIMSTEP& CurrentStep();

    // The shared slot read (0: the own sequences). In the room the counters leave before the
    // end of the pattern, so that objects holding a pattern keep their size.
    std::int32_t m_nShared = 0;
};
