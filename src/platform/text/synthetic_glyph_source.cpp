/*
 * A test glyph source that needs no font files. Each face builds a glyph on its first Find, sized
 * from the cell height, fills its pixels from SyntheticInk, and keeps it in a map under a mutex so
 * later look-ups reuse it. Undecodable codes are cached as null. OpenFace ignores the face name
 * and only counts how many faces it has made.
 */
#include "platform/text/synthetic_glyph_source.h"

#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

class SyntheticFace final : public GlyphFace {
public:
    // Any height of 0 or less becomes 12, including a negative character height; for example,
    // OpenFace(name, -16) gives a 12-pixel cell.
    explicit SyntheticFace(int height) : cell_(height > 0 ? height : 12) {}
    int CellHeight() const override { return cell_; }
    int Ascent() const override { return cell_ * 3 / 4; }
    const Glyph* Find(std::uint16_t code) override {
        std::lock_guard lock(mutex_);
        auto it = glyphs_.find(code);
        if (it != glyphs_.end()) return it->second.get();
        std::unique_ptr<Glyph> glyph;
        // Undecodable codes leave glyph null. The null is still stored below, so a repeated miss
        // is answered from the map.
        if (Cp932CodePoint(code) != 0) {
            glyph = std::make_unique<Glyph>();
            // Codes above 0xFF are double-byte. With a cell of 12, a single-byte character
            // advances 6 with 4x10 ink, and a double-byte one advances 12 with 10x10 ink.
            glyph->advance = code > 0xFF ? cell_ : cell_ / 2;
            glyph->left = 1;
            glyph->top = 1;
            // Tiny cells give zero-sized ink instead of negative sizes. A cell of 2 gives advance
            // 1 and width 0, so bits stays empty.
            glyph->width = glyph->advance > 2 ? glyph->advance - 2 : 0;
            glyph->height = cell_ > 2 ? cell_ - 2 : 0;
            glyph->bits.resize(static_cast<std::size_t>(glyph->width) * glyph->height);
            for (int y = 0; y < glyph->height; ++y)
                for (int x = 0; x < glyph->width; ++x)
                    glyph->bits[static_cast<std::size_t>(y) * glyph->width + x] =
                        SyntheticInk(code, x, y) ? 1 : 0;
        }
        // The pointer is taken before the move. The Glyph stays on the heap under the map's
        // unique_ptr, so it lives as long as the face, even when the map rehashes.
        const Glyph* result = glyph.get();
        glyphs_.emplace(code, std::move(glyph));
        return result;
    }

private:
    int cell_;
    std::mutex mutex_;
    std::unordered_map<std::uint16_t, std::unique_ptr<Glyph>> glyphs_;
};

}  // namespace

// Mixes the code and the pixel position into one word and returns its low bit. The result is
// deterministic, so a test can compute every expected pixel from the same function.
bool SyntheticInk(std::uint16_t code, int x, int y) {
    std::uint32_t h = code * 2654435761u ^ static_cast<std::uint32_t>(x) * 40503u ^
                      static_cast<std::uint32_t>(y) * 2246822519u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return (h & 1) != 0;
}

std::shared_ptr<GlyphFace> SyntheticGlyphSource::OpenFace(std::string_view, int height) {
    // Counts calls, not distinct faces. Each call makes a new face with its own empty cache.
    ++faces_;
    return std::make_shared<SyntheticFace>(height);
}

}  // namespace plat
