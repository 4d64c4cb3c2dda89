/*
 * Draws Shift-JIS text for the DirectDraw and Direct3D back ends, with every font registered in
 * FontList. Create builds the back-end face and a work surface. When caching is asked for with a
 * fixed pitch, it also builds two glyph caches, which MakeHalfCache and MakeFullCache fill by
 * drawing through the font itself with caching switched off. Draw picks DrawDD or DrawD3D by which
 * back end is live; both run DrawLines, which walks the text cell by cell, blitting cached glyphs
 * and drawing the rest through DrawGlyphs, and then DrawLetterIcons lays icons over a-z. The
 * window helpers size and place a box before calling Draw, and Restore redraws the caches after a
 * device reset or a lost surface.
 */
#include "gfx/text/font.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/globals.h"
#include "base/log.h"
#include "base/sjis.h"
#include "gfx/display/display.h"
#include "gfx/drawing/batch.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fill.h"
#include "gfx/drawing/window_frame.h"
#include "gfx/surfaces/palette.h"
#include "platform/device/ddraw.h"

// Never destroyed: the fonts leave it in their destructors, whatever the order in which the
// program's globals go.
std::vector<Font*>& FontList = *new std::vector<Font*>;

// MakeFullCache reads this two bytes at a time, so every entry must be a double-byte character or
// the pairs fall out of step.
const char* const FullCacheChars =
    "０１２３４５６７８９ー～、。．！？「」（）・…※→↑↓←＋－＝○●×ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱ"
    "ＲＳＴ"
    "ＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚあいうえおかきくけこさしすせそ"
    "たちつてと"
    "なにぬねのはひふへほまみむめもやゆよらりるれろわをんがぎぐげござじずぜぞだぢづでどばびぶべぼぱ"
    "ぴぷぺぽ"
    "ぁぃぅぇぉっゃゅょアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨ"
    "ラリルレロ"
    "ワヲンガギグゲゴザジズゼゾダヂヅデトバビブベボヴパピプペポァィゥェォッャュョ□■☆★％＆＜＞：";

namespace {

// An x or y equal to this is replaced by a position that centres the box on lpWindowSD.
constexpr int kCentred = 10000;
constexpr std::uint32_t kKeyed = 1;

// Nulls the pointer after releasing it, so Release and a repeated Create can run it on the same
// member without releasing twice.
template <class T>
void ReleaseInterface(T*& p) {
    if (p) p->Release();
    p = nullptr;
}

// Null when the surface data, its DirectDraw part or the surface itself is missing, so callers
// test a single pointer.
plat::IDirectDrawSurface7* DirectDrawSurface(DDSURFACEDATA* sd) {
    return sd && sd->lpDS ? sd->lpDS->lpDDSurface : nullptr;
}

// True for a surface of either back end: a Direct3D texture or a DirectDraw surface.
bool HasSurface(const DDSURFACEDATA* sd) {
    return sd && ((sd->lpDT && sd->lpDT->lpTexture) || (sd->lpDS && sd->lpDS->lpDDSurface));
}

// The text colour of a palette number in the back end in use.
std::uint32_t TextColor(int index) {
    // An index outside 0..255 is clamped rather than read out of range. Direct3D takes opaque
    // ARGB, and 8 bpp takes the palette index itself.
    const plat::PALETTEENTRY& e = Palette[std::clamp(index, 0, 255)];
    if (Screen.lpDTCon)
        return 0xFF000000u | std::uint32_t{e.peRed} << 16 | std::uint32_t{e.peGreen} << 8 |
               e.peBlue;
    if (Screen.nBpp == 8)
        return plat::PALETTEINDEX(static_cast<std::uint16_t>(std::clamp(index, 0, 255)));
    if (Screen.nBpp == 16) {
        // The 16-bit palette holds channel units.
        auto expand = [](int v, int max) {
            // Scales a channel unit to 0..255: with max 31, 31 gives 255 and 15 gives 15 * 255 /
            // 31 = 123. A max of 0 leaves the value unchanged.
            return static_cast<std::uint8_t>(max > 0 ? std::min(v, max) * 255 / max : v);
        };
        return plat::RGB(expand(e.peRed, Screen.PixFmt.nMaxR),
                         expand(e.peGreen, Screen.PixFmt.nMaxG),
                         expand(e.peBlue, Screen.PixFmt.nMaxB));
    }
    return plat::RGB(e.peRed, e.peGreen, e.peBlue);
}

// Formats into a buffer of `size` bytes, cut on a Shift-JIS character boundary.
const char* FormatInto(std::string& text, std::size_t size, const char* format, std::va_list args) {
    // A null format draws as empty text. size must be at least 1, since size - 1 is unsigned. The
    // result points into text and stays valid until text changes.
    FormatStringV(text, format ? format : "", args);
    CutSjis(text, size - 1);
    return text.c_str();
}

// The device context of a DirectDraw surface with the font's face and colour selected.
class ScopedDC {
public:
    ScopedDC(DDSURFACEDATA* sd, plat::HFONT font, std::uint32_t color) {
        surface_ = DirectDrawSurface(sd);
        // On a missing surface or a failed GetDC, dc_ stays null: Get returns null and the
        // destructor does nothing, so callers test Get before drawing.
        if (!surface_ || plat::FAILED(surface_->GetDC(&dc_))) {
            dc_ = nullptr;
            return;
        }
        old_ = plat::SelectObject(dc_, font);
        plat::SetBkMode(dc_, plat::TRANSPARENT);
        plat::SetTextColor(dc_, color);
    }
    ~ScopedDC() {
        if (!dc_) return;
        // The previous object goes back before the DC is released, so the surface's context does
        // not keep the font selected.
        plat::SelectObject(dc_, old_);
        surface_->ReleaseDC(dc_);
    }
    plat::HDC Get() const { return dc_; }

private:
    plat::IDirectDrawSurface7* surface_ = nullptr;
    plat::HDC dc_ = nullptr;
    plat::HFONT old_ = nullptr;
};

}  // namespace

int StrLineLen(const char* text) {
    // Null counts as an empty line.
    if (!text) return 0;
    const char* end = std::strchr(text, '\n');
    return static_cast<int>(end ? end - text : std::strlen(text));
}

Font::~Font() {
    // Release also takes the font out of FontList, so the reset and restore walks never reach a
    // destroyed font.
    Release();
}

void Font::DeleteCaches() {
    m_lpFastFont_Half.reset();
    m_lpFastFont_FullAdd.reset();
}

void Font::Release() {
    // Release can run more than once, for example an explicit call followed by the destructor: the
    // pointers are nulled and the second erase finds nothing.
    ReleaseInterface(lpFont);
    ReleaseInterface(lpSprite);
    if (hFont) {
        plat::DeleteObject(hFont);
        hFont = nullptr;
    }
    DeleteCaches();
    DDReleaseSurface(&Work);
    FontList.erase(std::remove(FontList.begin(), FontList.end(), this), FontList.end());
}

void Font::Create(const char* face, int width, int height, int pitch, int lineHeight,
                  int colorIndex, DDSURFACEDATA* windowSD, int frameWidth, int frameColor,
                  DDSURFACEDATA* iconSD, int cache) {
    const char* name = face ? face : "";
    // The terminator is stored too, so lpszFaceName is a C string; it stays valid until the next
    // Create reassigns faceName_.
    faceName_.assign(name, name + std::strlen(name) + 1);
    lpszFaceName = faceName_.data();
    nWidth = width;
    nHeight = height;
    nPitch = pitch;
    nLineHeight = lineHeight;
    nColorIndex = colorIndex;
    lpWindowSD = windowSD;
    nFrameWidth = frameWidth;
    dwFrameColor = frameColor;
    lpIconSD = iconSD;
    bIcons = iconSD ? 1 : 0;
    bCache = cache;
    // With no display mode yet (0 bpp), dwColor keeps its previous value.
    if (Screen.nBpp != 0) dwColor = TextColor(colorIndex);

    if (Screen.lpDTCon) {
        // A second Create on the same font releases the old face and sprite first; the work
        // surface is made only when none exists.
        ReleaseInterface(lpFont);
        ReleaseInterface(lpSprite);
        plat::D3DXFONT_DESCA desc;
        desc.Height = height;
        desc.Weight = plat::FW_NORMAL;
        desc.CharSet = static_cast<plat::BYTE>(plat::SHIFTJIS_CHARSET);
        std::strncpy(desc.FaceName, name, sizeof desc.FaceName - 1);
        if (plat::FAILED(plat::D3DXCreateFontIndirectA(Screen.lpDevice, &desc, &lpFont)))
            ReportLog("D3DXCreateFontIndirect Err");
        if (plat::FAILED(plat::D3DXCreateSprite(Screen.lpDevice, &lpSprite)))
            ReportLog("D3DXCreateSprite Err");
        if (!Work.lpDT || !Work.lpDT->lpTexture)
            DDCreateSurface(&Work, Screen.BackBuffer.nWidth, Screen.BackBuffer.nHeight, 1, 0, 0,
                            nullptr, 0);
    } else if (Screen.lpDDCon) {
        if (hFont) plat::DeleteObject(hFont);
        hFont = plat::CreateFontA(height, width, 0, 0, plat::FW_NORMAL, 0, 0, 0,
                                  plat::SHIFTJIS_CHARSET, 0, 0, 0, 0, name);
        // A failed work surface is reported through ErrorLogAndClose, and Create stops before the
        // font gets an nID or joins FontList.
        if (!DirectDrawSurface(&Work) &&
            !DDCreateSurface(&Work, Screen.BackBuffer.nWidth, Screen.BackBuffer.nHeight, 1, 0, 0,
                             nullptr, 0)) {
            ErrorLogAndClose(hWndMain, "DDCreateSurface Font::Work");
            return;
        }
    }
    int* count = Screen.lpDTCon   ? &Screen.lpDTCon->nFontCount
                 : Screen.lpDDCon ? &Screen.lpDDCon->nFontCount
                                  : nullptr;
    // Each Create takes the next number from the live back end's font count, so recreating a font
    // gives it a new nID; with no back end, nID is kept.
    if (count) nID = (*count)++;
    if (std::find(FontList.begin(), FontList.end(), this) == FontList.end())
        FontList.push_back(this);

    if (bCache == 0) {
        DeleteCaches();
        return;
    }
    // The caches need fixed cells: without a pitch or line height only an error is logged, and the
    // font draws uncached.
    if (nPitch == 0 || nLineHeight == 0) {
        ErrorLog("※フォントクラスで文字間が未設定！");
        DeleteCaches();
        return;
    }
    DeleteCaches();
    // Negative cells are fatal; once both are positive, the divisions below cannot divide by zero.
    if (nPitch < 0 || nLineHeight < 0) {
        ErrorLogAndClose(hWndMain, "m_lpFastFont_Half Err");
        return;
    }
    m_lpFastFont_Half = std::make_unique<cFastFont>();
    // The single-byte cache is a fixed 16 x 16 grid, one cell per byte value.
    if (!m_lpFastFont_Half->Create(0, nPitch, nLineHeight, 16, 16)) {
        ErrorLogAndClose(hWndMain, "m_lpFastFont_Half Err");
        DeleteCaches();
        return;
    }
    int columns, rows;
    // The double-byte grid is capped. In Direct3D it fits 1024 pixels: pitch 16 and line height 16
    // give 32 x 32. In DirectDraw it fits the back buffer: 640 x 480 with pitch 32 gives 20
    // columns and 15 rows.
    if (Screen.lpDTCon) {
        columns = std::min(1024 / nPitch, 32);
        rows = std::min(1024 / nLineHeight, 32);
    } else {
        columns = std::min(Screen.BackBuffer.nWidth / nPitch, 32);
        rows = std::min(Screen.BackBuffer.nHeight / nLineHeight, 30);
    }
    m_lpFastFont_FullAdd = std::make_unique<cFastFont>();
    if (!m_lpFastFont_FullAdd->Create(1, nPitch, nLineHeight, columns, rows)) {
        ErrorLogAndClose(hWndMain, "m_lpFastFont_FullAdd Err");
        DeleteCaches();
        return;
    }
    // Both caches are filled only once both exist; MakeFullCache(0) seeds the double-byte cache
    // from FullCacheChars.
    MakeHalfCache();
    MakeFullCache(0);
}

// ---------------------------------------------------------------- caches

void Font::MakeHalfCache(int) {
    if (!m_lpFastFont_Half) return;
    std::string text;
    text.reserve(16 * 17);
    // Row j holds bytes 16j..16j+15, and DrawLines gives each byte its own pitch-wide cell, so
    // byte b lands at column b % 16, row b / 16. Row 0 stays empty: it would hold '\0', which ends
    // the string, '\n', which breaks the line, and the other control bytes.
    for (int j = 0; j < 16; ++j) {
        if (j > 0)
            for (int k = 0; k < 16; ++k) text += static_cast<char>(16 * j + k);
        text += '\n';
    }
    DDSURFACEDATA* sd = &m_lpFastFont_Half->SD;
    DDFillSurface(sd, 0);
    m_lpFastFont_Half->NoteClearValue();
    // bCache is cleared so Draw uses the face rather than the cache being built, and bIcons so
    // that a-z are drawn as letters instead of skipped as icon cells; both are put back
    // afterwards.
    const int icons = bIcons, cache = bCache;
    bIcons = 0;
    bCache = 0;
    Draw(sd, 0, 0, text.c_str(), 0);
    bIcons = icons;
    bCache = cache;
    m_lpFastFont_Half->MeasureInk();
}

void Font::MakeFullCache(int bRestore) {
    cFastFont* full = m_lpFastFont_FullAdd.get();
    if (!full) return;
    std::string chars;
    if (bRestore != 0) {
        // A restore rebuilds the text from the entries already held, in their list order, instead
        // of adding anything new.
        for (const cFastFont::Entry& e : full->list) chars.append(e.szCode, 2);
    } else {
        const char* p = FullCacheChars;
        // Stops at the end of the table or when Add refuses a character, so only what was added is
        // drawn; a trailing single byte is never paired.
        while (p[0] != '\0' && p[1] != '\0') {
            if (!full->Add(p)) break;
            chars.append(p, 2);
            p += 2;
        }
    }
    std::string text;
    for (std::size_t i = 0; i < chars.size(); i += 2) {
        // A newline after every nColumns characters puts character i at column i % nColumns, row i
        // / nColumns: with 32 columns, character 32 (byte 64) starts the second row.
        if (i > 0 && (i / 2) % static_cast<std::size_t>(full->nColumns) == 0) text += '\n';
        text.append(chars, i, 2);
    }
    DDFillSurface(&full->SD, 0);
    full->NoteClearValue();
    const int icons = bIcons, cache = bCache;
    bIcons = 0;
    bCache = 0;
    Draw(&full->SD, 0, 0, text.c_str(), 0);
    bIcons = icons;
    bCache = cache;
    full->MeasureInk();
}

bool Font::AddToCache(const char* bytes) {
    cFastFont* full = m_lpFastFont_FullAdd.get();
    // Called only while Caches() holds, because the full cache is used unchecked. The new entry is
    // list.back().
    if (!full->Add(bytes)) return false;
    const cFastFont::Entry& e = full->list.back();
    // The glyph always goes into its cell of the cache surface (a render target in
    // Direct3D), whatever the text is being drawn into.
    if (Screen.lpDTCon) {
        DrawGlyphs(&full->SD, nullptr, e.x, e.y, bytes, 2);
    } else {
        ScopedDC dc(&full->SD, hFont, dwColor);
        // In DirectDraw the glyph needs the cache surface's own DC; if none can be had, the entry
        // stays added but nothing is drawn into its cell.
        if (dc.Get()) DrawGlyphs(&full->SD, dc.Get(), e.x, e.y, bytes, 2);
    }
    return true;
}

void Font::Restore() {
    if (Screen.lpDTCon) {
        // The reset dropped what the font and the sprite held on the device.
        if (lpFont) lpFont->OnResetDevice();
        if (lpSprite) lpSprite->OnResetDevice();
        // Only caches that the reset marked lost are redrawn, and the mark is cleared afterwards.
        if (m_lpFastFont_Half && m_lpFastFont_Half->SD.bLost) {
            MakeHalfCache();
            m_lpFastFont_Half->SD.bLost = 0;
        }
        if (m_lpFastFont_FullAdd && m_lpFastFont_FullAdd->SD.bLost) {
            MakeFullCache(1);
            m_lpFastFont_FullAdd->SD.bLost = 0;
        }
        return;
    }
    // In DirectDraw the work surface and each cache surface are restored if lost; each cache is
    // then redrawn whenever its surface exists, lost or not.
    if (plat::IDirectDrawSurface7* work = DirectDrawSurface(&Work);
        work && work->IsLost() == plat::DDERR_SURFACELOST)
        work->Restore();
    if (m_lpFastFont_Half) {
        if (plat::IDirectDrawSurface7* s = DirectDrawSurface(&m_lpFastFont_Half->SD)) {
            if (s->IsLost() == plat::DDERR_SURFACELOST) s->Restore();
            MakeHalfCache();
        }
    }
    if (m_lpFastFont_FullAdd) {
        if (plat::IDirectDrawSurface7* s = DirectDrawSurface(&m_lpFastFont_FullAdd->SD)) {
            if (s->IsLost() == plat::DDERR_SURFACELOST) s->Restore();
            MakeFullCache(1);
        }
    }
}

// ---------------------------------------------------------------- measuring

plat::SIZE Font::GetTextSize(const char* text) const {
    plat::SIZE size;
    if (!text) return size;
    long long widest = 0, count = 0, lines = 1;
    // Counts characters, not bytes: a double-byte character fills one cell, like a single byte.
    // For "ab\nＡＢＣ" with pitch 16 and line height 16, the widest line is 3 and there are 2 lines,
    // giving 48 x 32. An empty string is 0 wide and one line high.
    for (const char* p = text; *p != '\0';) {
        if (*p == '\n') {
            widest = std::max(widest, count);
            count = 0;
            ++lines;
            ++p;
        } else {
            p += IsSjisDoubleByte(p) ? 2 : 1;
            ++count;
        }
    }
    widest = std::max(widest, count);
    // Computed in long long and clamped, so a very long text cannot overflow LONG.
    const long long cx = widest * nPitch, cy = lines * nLineHeight;
    size.cx = static_cast<plat::LONG>(std::clamp<long long>(cx, INT32_MIN, INT32_MAX));
    size.cy = static_cast<plat::LONG>(std::clamp<long long>(cy, INT32_MIN, INT32_MAX));
    return size;
}

void Font::GetTextExtent(plat::SIZE* out, plat::HDC dc, const char* text) {
    if (!out) return;
    *out = plat::SIZE{};
    if (!text) return;
    long long widest = 0, lines = 0;
    const char* p = text;
    while (true) {
        // Each '\n' ends a line, so a trailing '\n' adds an empty line that has height but no
        // width. With neither a Direct3D font nor a dc, widths stay 0 and only the height is real.
        const int n = StrLineLen(p);
        long long width = 0;
        if (Screen.lpDTCon) {
            // Direct3D has no GDI font: the face that draws measures.
            if (lpFont) {
                plat::RECT r{};
                // DT_CALCRECT only fills r with the line's box; nothing is drawn.
                lpFont->DrawTextA(lpSprite, p, n, &r, plat::DT_CALCRECT | plat::DT_SINGLELINE,
                                  dwColor);
                width = r.right - r.left;
            }
        } else if (dc) {
            plat::HFONT old = plat::SelectObject(dc, hFont);
            plat::SIZE s;
            plat::GetTextExtentPoint32A(dc, p, n, &s);
            plat::SelectObject(dc, old);
            width = s.cx;
        }
        widest = std::max(widest, width);
        ++lines;
        if (p[n] == '\0') break;
        p += n + 1;
    }
    out->cx = static_cast<plat::LONG>(std::min<long long>(widest, INT32_MAX));
    out->cy =
        static_cast<plat::LONG>(std::clamp<long long>(lines * nLineHeight, INT32_MIN, INT32_MAX));
}

plat::SIZE Font::Measure(const char* text, DDSURFACEDATA* lpOn) {
    // A fixed pitch never needs a face to measure.
    if (nPitch != 0) return GetTextSize(text);
    plat::SIZE size;
    if (Screen.lpDTCon) {
        GetTextExtent(&size, nullptr, text);
    } else {
        ScopedDC dc(lpOn, hFont, dwColor);
        if (dc.Get()) {
            GetTextExtent(&size, dc.Get(), text);
        } else {
            // A surface without a DC (lost, or busy): measured on a context of no surface.
            plat::DeviceContext none(nullptr, nullptr);
            GetTextExtent(&size, &none, text);
        }
    }
    return size;
}

// ---------------------------------------------------------------- drawing

bool Font::IconsOn(int bNoIcons) const {
    return bIcons != 0 && bNoIcons == 0;
}

int Font::Draw(DDSURFACEDATA* lpDst, int x, int y, const char* text, int bNoIcons) {
    if (!lpDst || !text) return 0;
    // Direct3D is tried first. With neither back end live, nothing is drawn and 0 is returned.
    if (Screen.lpDTCon) return DrawD3D(lpDst, x, y, text, IconsOn(bNoIcons));
    if (Screen.lpDDCon) return DrawDD(lpDst, x, y, text, IconsOn(bNoIcons));
    return 0;
}

bool Font::CachesHoldAll(const char* text) const {
    // Called only when Caches() holds. The full-width space 0x81 0x40 is never drawn, so it is
    // never counted, and single bytes are not counted at all.
    const cFastFont& full = *m_lpFastFont_FullAdd;
    long long missing = 0;
    for (const char* p = text; *p != '\0';) {
        if (IsSjisDoubleByte(p)) {
            const bool space = static_cast<unsigned char>(p[0]) == 0x81 &&
                               static_cast<unsigned char>(p[1]) == 0x40;
            if (!space && !full.Find(p)) ++missing;
            p += 2;
        } else {
            ++p;
        }
    }
    // Counted with repeats: a character missing twice is added once, so this may only
    // overstate what the cache must take.
    return missing <= full.nCapacity - full.nCount;
}

int Font::DrawDD(DDSURFACEDATA* lpDst, int x, int y, const char* text, bool icons) {
    plat::IDirectDrawSurface7* work = DirectDrawSurface(&Work);
    if (!work) return 0;
    // The caches are used straight only while the work surface is not lost and every double-byte
    // character is either cached or can still be added.
    if (Caches() && work->IsLost() != plat::DDERR_SURFACELOST && CachesHoldAll(text)) {
        // Every glyph goes from a cache straight into the destination: the work surface
        // would stay transparent, and filling and copying it would change nothing.
        DrawLines(&Work, nullptr, 0, 0, lpDst, x, y, text);
        if (icons) DrawLetterIcons(lpDst, x, y, text);
        return 1;
    }
    // Otherwise the text's rectangle in Work is cleared to 0 and uncached glyphs are drawn into
    // Work from (0,0), while cache hits still blit straight to lpDst at (x,y). Work is then
    // blitted onto lpDst at (x,y).
    const plat::SIZE size = Measure(text, &Work);
    DDFillRect(&Work, 0, 0, size.cx, size.cy, 0);
    {
        // The DC's scope ends before the blit, because a DirectDraw surface whose DC is held
        // cannot be blitted.
        ScopedDC dc(&Work, hFont, dwColor);
        if (!dc.Get()) return 0;
        DrawLines(&Work, dc.Get(), 0, 0, lpDst, x, y, text);
    }
    DDBltRect(lpDst, x, y, size.cx, size.cy, &Work, 0, 0, kKeyed);
    if (icons) DrawLetterIcons(lpDst, x, y, text);
    return 1;
}

int Font::DrawD3D(DDSURFACEDATA* lpDst, int x, int y, const char* text, bool icons) {
    DDSURFACEDATA* dst = lpDst;
    DDGetShareSD(&dst);
    D3DRedirectBackBuffer(&dst);
    if (!dst || !dst->lpDT || !lpFont || !lpSprite) return 0;
    const bool caches = Caches();
    if (dst->lpDT->nMemoryType != DTMEMORYTYPE_VIDEO_RT) {
        // Not a render target: the text is made in the work surface and copied.
        if (!Work.lpDT || !Work.lpDT->lpTexture) return 0;
        const plat::SIZE size = Measure(text, &Work);
        DDFillRect(&Work, 0, 0, size.cx, size.cy, 0);
        // Without caches, the scene, render target and sprite are opened here for all glyphs. With
        // caches, DrawGlyphs opens and closes them around each glyph it draws itself.
        if (!caches) {
            D3DBeginScene();
            D3DSetRenderTarget(0, &Work);
            lpSprite->Begin(plat::D3DXSPRITE_ALPHABLEND | plat::D3DXSPRITE_SORT_TEXTURE);
        }
        DrawLines(&Work, nullptr, 0, 0, dst, x, y, text);
        if (!caches) lpSprite->End();
        // Icons go into Work at the text's origin there, so the blit carries them to (x,y) along
        // with the glyphs.
        if (icons) DrawLetterIcons(&Work, 0, 0, text);
        // The screen is made the render target again before the blit.
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
        DDBltRect(dst, x, y, size.cx, size.cy, &Work, 0, 0, kKeyed);
        return 1;
    }
    if (!caches) {
        D3DBeginScene();
        D3DSetRenderTarget(0, dst);
        lpSprite->Begin(plat::D3DXSPRITE_ALPHABLEND | plat::D3DXSPRITE_SORT_TEXTURE);
    }
    DrawLines(dst, nullptr, x, y, dst, x, y, text);
    if (!caches) lpSprite->End();
    if (icons) DrawLetterIcons(dst, x, y, text);
    D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
    return 1;
}

void Font::DrawLines(DDSURFACEDATA* target, plat::HDC dc, int x0, int y0, DDSURFACEDATA* lpFinal,
                     int fx, int fy, const char* text) {
    // Blits from the caches are copies of whole rectangles that never overlap: drawn at
    // once, each is one rectangle copy, where a batch would build vertex and index buffers
    // for them and take every quad apart again. Glyphs drawn by the face are batched, and
    // so is everything inside a batch the caller opened, which the font's own begin ends.
    const bool caches = nPitch != 0 && Caches() && lpFinal;
    const bool batch = !caches || SpriteBatch.bActive;
    if (batch) DDBeginSpriteBatch(1);
    if (nPitch != 0) {
        // Letters are the icons' cells whenever the font has icons: with bNoIcons nothing is
        // drawn for them, and the cursor still moves.
        const bool iconCells = bIcons != 0 && HasSurface(lpIconSD);
        // The cursor moves by whole cells: for "ab\nＡ" with pitch 16 and line height 16, a is at
        // (0,0), b at (16,0) and Ａ at (0,16). Face glyphs go to (x0,y0) plus the cursor in target;
        // cache blits go to (fx,fy) plus the cursor in lpFinal.
        int dx = 0, dy = 0;
        for (const char* p = text; *p != '\0';) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (IsSjisDoubleByte(p)) {
                // The full-width space takes a cell but is never drawn or cached.
                const bool space = c == 0x81 && static_cast<unsigned char>(p[1]) == 0x40;
                if (!space) {
                    if (!caches) {
                        DrawGlyphs(target, dc, x0 + dx, y0 + dy, p, 2);
                    } else if (!m_lpFastFont_FullAdd->DrawFull(lpFinal, fx + dx, fy + dy, p,
                                                               kKeyed)) {
                        // A miss adds the character and blits it from its new cell; when the cache
                        // is full, the character is drawn through the face into target instead.
                        if (AddToCache(p))
                            m_lpFastFont_FullAdd->DrawFull(lpFinal, fx + dx, fy + dy, p, kKeyed);
                        else
                            DrawGlyphs(target, dc, x0 + dx, y0 + dy, p, 2);
                    }
                }
                dx += nPitch;
                p += 2;
                continue;
            }
            if (c == '\n') {
                dx = 0;
                dy += nLineHeight;
            } else if (c == ' ' || (c >= 'a' && c <= 'z' && iconCells)) {
                dx += nPitch;
            } else {
                if (caches)
                    m_lpFastFont_Half->DrawHalf(lpFinal, fx + dx, fy + dy, c, kKeyed);
                else
                    DrawGlyphs(target, dc, x0 + dx, y0 + dy, p, 1);
                dx += nPitch;
            }
            ++p;
        }
    } else {
        // Without a pitch, each line is drawn whole at x0 and lines step down by nLineHeight; a
        // trailing '\n' only adds a step.
        int y = y0;
        for (const char* p = text;;) {
            const int n = StrLineLen(p);
            if (Screen.lpDTCon) {
                plat::RECT r{x0, y, x0, y};
                if (lpFont) lpFont->DrawTextA(lpSprite, p, n, &r, plat::DT_NOCLIP, dwColor);
            } else if (dc) {
                plat::TextOutA(dc, x0, y, p, n);
            }
            y += nLineHeight;
            if (p[n] == '\0') break;
            p += n + 1;
        }
    }
    if (batch) DDEndSpriteBatch();
}

void Font::DrawGlyphs(DDSURFACEDATA* target, plat::HDC dc, int x, int y, const char* bytes, int n) {
    int px, py;
    // bCentre centres the glyph's measured box in its cell: with pitch 16 and a glyph 8 wide, px =
    // x + 8 - 4 = x + 4.
    if (bCentre != 0) {
        int gw = 0, gh = 0;
        if (Screen.lpDTCon) {
            plat::RECT r{};
            if (lpFont)
                lpFont->DrawTextA(lpSprite, bytes, n, &r, plat::DT_CALCRECT | plat::DT_SINGLELINE,
                                  dwColor);
            gw = r.right - r.left;
            gh = r.bottom - r.top;
        } else if (dc) {
            plat::SIZE s;
            plat::GetTextExtentPoint32A(dc, bytes, n, &s);
            gw = s.cx;
            gh = s.cy;
        }
        px = x + (nPitch >> 1) - (gw >> 1);
        py = y + (nLineHeight >> 1) - (gh >> 1);
    } else if (n == 1) {
        px = x + (nPitch >> 3);
        py = y + (nLineHeight >> 4) - 1;
    } else {
        px = x;
        py = y;
    }
    // Ink stays inside the glyph's cell, as a cache cell keeps it: cached and direct text
    // look the same.
    const plat::RECT cell{x, y, x + nPitch, y + nLineHeight};
    if (!Screen.lpDTCon) {
        if (dc) plat::ExtTextOutA(dc, px, py, plat::ETO_CLIPPED, &cell, bytes, n, nullptr);
        return;
    }
    if (!lpFont) return;
    // With caches, DrawD3D has opened no scene, so one is opened around this glyph alone, and the
    // screen goes back as render target afterwards.
    const bool wrap = Caches();
    if (wrap) {
        D3DBeginScene();
        D3DSetRenderTarget(0, target);
        if (lpSprite) lpSprite->Begin(plat::D3DXSPRITE_ALPHABLEND | plat::D3DXSPRITE_SORT_TEXTURE);
    }
    lpFont->DrawTextClipped(lpSprite, bytes, n, px, py, cell, dwColor);
    if (wrap) {
        if (lpSprite) lpSprite->End();
        D3DSetRenderTarget(0, Screen.lpDTCon->lpScreenSD);
    }
}

void Font::DrawLetterIcons(DDSURFACEDATA* lpDst, int x, int y, const char* text) {
    // Icons need fixed cells and an icon surface.
    if (!bIcons || !HasSurface(lpIconSD) || nPitch == 0) return;
    DDBeginSpriteBatch(0);
    int dx = 0, dy = 0;
    for (const char* p = text; *p != '\0';) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsSjisDoubleByte(p)) {
            // Double-byte characters only move the cursor, as in DrawLines, so the icons line up
            // with the text.
            dx += nPitch;
            p += 2;
            continue;
        }
        if (c == '\n') {
            dx = 0;
            dy += nLineHeight;
        } else {
            // Letter c's icon is cell c - 'a' of the icon surface's top row: with pitch 16, 'c'
            // comes from x = 32.
            if (c >= 'a' && c <= 'z')
                DDBltRect(lpDst, x + dx, y + dy, nPitch, nLineHeight, lpIconSD, nPitch * (c - 'a'),
                          0, kKeyed);
            dx += nPitch;
        }
        ++p;
    }
    DDEndSpriteBatch();
}

int Font::DrawF(DDSURFACEDATA* lpDst, int x, int y, const char* format, ...) {
    // The text lives per thread until the next DrawF on that thread; Draw has finished with it
    // before this returns.
    thread_local std::string text;
    std::va_list args;
    va_start(args, format);
    const char* s = FormatInto(text, 256, format, args);
    va_end(args);
    return Draw(lpDst, x, y, s, 0);
}

void Font::DrawWindow(DDSURFACEDATA* lpDst, int x, int y, int w, int h) {
    if (!lpWindowSD) return;
    // Centred on lpWindowSD's size, not the destination's: a 640-wide background and w 200 give x
    // = 320 - 100 = 220.
    if (x == kCentred) x = (lpWindowSD->nWidth >> 1) - (w >> 1);
    if (y == kCentred) y = (lpWindowSD->nHeight >> 1) - (h >> 1);
    DDDrawWindow(lpDst, x, y, w, h, lpWindowSD, nFrameWidth,
                 static_cast<std::uint32_t>(dwFrameColor));
}

int Font::DrawInWindow(DDSURFACEDATA* lpDst, int x, int y, int w, int h, const char* text,
                       int nMargin) {
    if (!lpDst || !text) return 0;
    if (w == 0 || h == 0) {
        // Direct3D measures without a surface, DirectDraw through Work's context. With margin 8
        // and text 100 wide, w becomes 108.
        const plat::SIZE size = Measure(text, Screen.lpDTCon ? nullptr : &Work);
        if (w == 0) w = nMargin + size.cx;
        if (h == 0) h = size.cy;
    }
    // Without a window background no box is drawn, and a 10000 x or y is left as it is.
    if (lpWindowSD) {
        if (x == kCentred) x = (lpWindowSD->nWidth >> 1) - (w >> 1);
        if (y == kCentred) y = (lpWindowSD->nHeight >> 1) - (h >> 1);
        DDDrawWindow(lpDst, x, y, w, h, lpWindowSD, nFrameWidth,
                     static_cast<std::uint32_t>(dwFrameColor));
    }
    // The text starts nMargin to the right of the box's left edge, at its top.
    return Draw(lpDst, x + nMargin, y, text, 0);
}

int Font::DrawWindowF(DDSURFACEDATA* lpDst, int x, int y, int w, int h, const char* format, ...) {
    thread_local std::string text;
    std::va_list args;
    va_start(args, format);
    const char* s = FormatInto(text, 1024, format, args);
    va_end(args);
    return DrawInWindow(lpDst, x, y, w, h, s, 0);
}

int Font::DrawWrap(DDSURFACEDATA* lpDst, int x, int y, const char* text) {
    // A zero width and height size the box to the text, with no margin.
    return DrawInWindow(lpDst, x, y, 0, 0, text, 0);
}
