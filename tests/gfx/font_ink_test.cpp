// The sample's fonts in the faces the player draws with: every printable single-byte
// character keeps all of its ink inside its cell, cached and drawn directly, in each
// configuration (descenders, the underscore, brackets and the bar included).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw_fixture.h"
#include "gfx/display/display.h"
#include "gfx/drawing/fill.h"
#include "gfx/text/font.h"
#include "gfx/text/font_tables.h"
#include "platform/text/glyph_source.h"

namespace {

constexpr int kRedIndex = 5;   // the text
constexpr int kBlueIndex = 7;  // the ground

class FontInk : public DrawTest {
protected:
    void SetUp() override {
        plat::InjectGlyphSource(nullptr);
        DrawTest::SetUp();
    }
};

// The ink pixels of a glyph, as the face renders it.
int InkOf(const plat::Glyph* glyph) {
    int ink = 0;
    if (glyph)
        for (std::uint8_t b : glyph->bits) ink += b;
    return ink;
}

TEST_P(FontInk, EveryPrintableSingleByteCharacterKeepsItsInk) {
    ASSERT_FALSE(plat::ResolveFontFile("IPAGothic").empty()) << "fonts-ipafont-gothic";
    ResetFontDefs();
    DDSURFACEDATA target;
    ASSERT_TRUE(DDCreateSurface(&target, 96, 64, 0, 0, DTMEMORYTYPE_VIDEO_RT, nullptr, 0));
    for (const FONTDEF& def : {FontDef[1], FontDef[2]}) {
        std::shared_ptr<plat::GlyphFace> face =
            plat::CurrentGlyphSource().OpenFace(def.szFaceName, def.nHeight);
        for (int cache : {0, 1}) {
            SCOPED_TRACE(def.nHeight * 10 + cache);
            Font font;
            font.Create(def.szFaceName, 0, def.nHeight, def.nPitch, def.nLineHeight, kRedIndex,
                        nullptr, 1, 240, nullptr, cache);
            std::string clipped;
            for (int code = 0x21; code <= 0xDF; ++code) {
                if (code >= 0x7F && code < 0xA1) continue;
                const int ink = InkOf(face->Find(static_cast<std::uint16_t>(code)));
                DDFillSurface(&target, kBlueIndex);
                const char text[2] = {static_cast<char>(code), '\0'};
                font.Draw(&target, 32, 16, text, 1);
                if (Direct3D()) D3DEndScene();
                int drawn = 0;
                for (int y = 0; y < target.nHeight; ++y)
                    for (int x = 0; x < target.nWidth; ++x)
                        drawn += (Colour(&target, x, y) | 0xFF000000u) == Argb(kRed) ? 1 : 0;
                EXPECT_GT(ink, 0) << "no ink in character " << code;
                if (drawn != ink) clipped += std::to_string(code) + " ";
            }
            EXPECT_EQ(clipped, "") << "characters that lost ink";
            font.Release();
        }
    }
    DDReleaseSurface(&target);
}

INSTANTIATE_TEST_SUITE_P(Configs, FontInk, ::testing::ValuesIn(kDisplayConfigs), GfxConfigName);

}  // namespace
