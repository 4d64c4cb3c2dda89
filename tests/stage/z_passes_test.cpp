// The passes of a stage drawn by Z order, sorted once: on random walks (Z orders inside the
// passes and outside them, as a damaged file holds), each pass holds exactly the objects a
// pass picking its own out of the whole walk visits, in the same order.
#include "stage/play/z_passes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(ZPassOrder, EachPassHoldsItsObjectsInWalkOrder) {
    std::mt19937 random(3);
    ZPassOrder passes;
    for (int walk = 0; walk < 300; ++walk) {
        std::vector<int> z(std::uniform_int_distribution<std::size_t>(0, 200)(random));
        // Some walks keep to a few passes, so that passes are empty too.
        const int hi = walk % 3 == 0 ? 2 : 10;
        for (int& v : z) v = std::uniform_int_distribution<int>(-3, hi)(random);
        passes.Sort(z.size(), [&](std::size_t i) { return z[i]; });
        std::size_t total = 0;
        for (int p = 0; p < ZPassOrder::kPasses; ++p) {
            std::vector<std::uint32_t> picked;
            for (std::size_t i = 0; i < z.size(); ++i) {
                const int pass = z[i] < 0 ? 0 : (z[i] > 7 ? 7 : z[i]);
                if (pass == p) picked.push_back(static_cast<std::uint32_t>(i));
            }
            const auto sorted = passes.Pass(p);
            ASSERT_EQ(std::vector<std::uint32_t>(sorted.begin(), sorted.end()), picked)
                << "walk " << walk << " pass " << p;
            total += sorted.size();
        }
        ASSERT_EQ(total, z.size());
    }
}

}  // namespace
