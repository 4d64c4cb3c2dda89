// The order of a stage drawn by Z order (the stage's Z-order setting): pass z draws the objects
// whose Z order is z, each pass in list order. The objects are sorted into their passes once,
// instead of every pass going over every object to pick out its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ZPassOrder {
public:
    static constexpr int kPasses = 8;

    // The pass of an object's Z order. A Z outside the passes (a damaged file) is drawn in the
    // nearest one: an object never drawn would never end its death.
    static int PassOf(int z) { return z < 0 ? 0 : (z >= kPasses ? kPasses - 1 : z); }

    // Sorts the objects 0 .. count - 1 of a walk into their passes by zOf(i), keeping their
    // order within each pass.
    template <class ZOf>
    void Sort(std::size_t count, ZOf zOf) {
        m_pass.resize(count);
        std::array<std::uint32_t, kPasses> counts{};
        for (std::size_t i = 0; i < count; ++i) {
            m_pass[i] = static_cast<std::uint8_t>(PassOf(zOf(i)));
            ++counts[m_pass[i]];
        }
        m_start[0] = 0;
        for (int p = 0; p < kPasses; ++p) m_start[p + 1] = m_start[p] + counts[p];
        std::array<std::uint32_t, kPasses> next{};
        for (int p = 0; p < kPasses; ++p) next[p] = m_start[p];
        m_order.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_order[next[m_pass[i]]++] = static_cast<std::uint32_t>(i);
    }

    // The objects of pass p (0 .. kPasses - 1), in their order.
    std::span<const std::uint32_t> Pass(int p) const {
        return std::span<const std::uint32_t>(m_order).subspan(m_start[p],
                                                               m_start[p + 1] - m_start[p]);
    }

private:
    std::vector<std::uint8_t> m_pass;
    std::vector<std::uint32_t> m_order;
    std::array<std::uint32_t, kPasses + 1> m_start{};
};
