// The shots a stage drawn by Z order draws, pass by pass. Each of the eight passes draws the
// shots on screen whose Z order is its own, in list order; a volley keeps hundreds of thousands
// of shots, so rather than every pass walking every shot to pick out its own, the first pass to
// draw gathers the shots on screen once and sorts them into their passes.
//
// The gathering holds while the projectile list keeps its stamp (no shot made or removed: a
// retry in the middle of the draw sets the stage up anew) and no presence marks were written
// since (the scene counts them); otherwise the next pass gathers again. A shot's Z order never
// changes after it is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/prefetch_ahead.h"
#include "platform/os/threads.h"
#include "stage/play/z_passes.h"
#include "stage/projectiles/projectile.h"

class ShotDrawOrder {
public:
    // Whether the gathering is that of the list's stamp and the marks' count given.
    bool Holds(std::uint64_t stamp, std::uint64_t marks) const {
        return m_gathered && stamp == m_stamp && marks == m_marks;
    }
    // The shots on screen among `shots` (list order), sorted into their passes.
    void Gather(const std::vector<cProjectile*>& shots, std::uint64_t stamp, std::uint64_t marks) {
        m_onScreen.clear();
        // The flag is all this walk reads of a shot off screen.
        const std::size_t flag = shots.empty() ? 0 : MemberOffset(*shots[0], shots[0]->m_bOnScreen);
        for (std::size_t i = 0; i < shots.size(); ++i) {
            plat::ExitPointEvery(i);
            PrefetchAhead(shots, i, flag, flag + sizeof(std::int32_t));
            if (shots[i]->m_bOnScreen) m_onScreen.push_back(shots[i]);
        }
        m_passes.Sort(m_onScreen.size(), [this](std::size_t i) { return m_onScreen[i]->m_nZ; });
        m_stamp = stamp;
        m_marks = marks;
        m_gathered = true;
    }
    // The shots of pass p, in list order: call f with each.
    template <class F>
    void ForEachOfPass(int p, F f) const {
        for (std::uint32_t i : m_passes.Pass(p)) f(*m_onScreen[i]);
    }

private:
    std::vector<cProjectile*> m_onScreen;
    ZPassOrder m_passes;
    std::uint64_t m_stamp = 0;
    std::uint64_t m_marks = 0;
    bool m_gathered = false;
};
