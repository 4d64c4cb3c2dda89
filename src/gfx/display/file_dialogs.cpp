/*
 * Runs the platform file chooser for the player's open and save dialogs and copies the chosen path
 * into the caller's fixed buffer. Request turns the zero-terminated filter pairs into a chooser
 * request. Choose holds a PaletteEntryZeroBlack only for the span of the chooser call, so the
 * palette entry is changed before the chooser opens and put back when it returns, even on cancel.
 */
#include "gfx/display/file_dialogs.h"

#include <cstring>

#include "gfx/display/display.h"
#include "gfx/surfaces/palette.h"
#include "platform/device/ddraw.h"
#include "platform/ui/file_chooser.h"

namespace {

constexpr int kSaveBufferSize = 260;

plat::FileChooserRequest Request(bool save, const char* initialFolder, const char* title,
                                 const char* filter) {
    plat::FileChooserRequest request;
    request.save = save;
    request.title = title ? title : "";
    request.initialFolder = initialFolder ? initialFolder : "";
    // Pairs of zero-terminated texts up to an empty one.
    for (const char* p = filter; p && *p;) {
        const std::string description = p;
        p += description.size() + 1;
        if (!*p) break;
        const std::string pattern = p;
        p += pattern.size() + 1;
        request.filters.emplace_back(description, pattern);
    }
    return request;
}

// Only the DirectDraw back end at 8 bits with a palette has entries to change; every other display
// leaves the palette alone.
bool EightBitDirectDraw() {
    return Screen.lpDDCon && !Screen.lpDTCon && Screen.nBpp == 8 && Screen.lpDDPalette;
}

// Palette entry 0 is black while the chooser is open and the stored one after, whether a
// file was chosen or not.
class PaletteEntryZeroBlack {
public:
    PaletteEntryZeroBlack() {
        if (!EightBitDirectDraw()) return;
        const plat::PALETTEENTRY black{};
        Screen.lpDDPalette->SetEntries(0, 0, 1, &black);
    }
    ~PaletteEntryZeroBlack() {
        if (EightBitDirectDraw()) Screen.lpDDPalette->SetEntries(0, 0, 1, &PaletteOrg[0]);
    }
};

plat::FileChooserResult Choose(const plat::FileChooserRequest& request) {
    PaletteEntryZeroBlack palette;
    return plat::ChooseFile(request);
}

}  // namespace

bool GetOpenFileName(plat::HWND, char* buffer, int bufferSize, const char* initialFolder,
                     const char* title, const char* filter, const char*, int,
                     CheckedVector<std::string>* results) {
    if (!buffer || bufferSize <= 0) return false;
    // Because the buffer is cleared first, a cancel, a failure or a too-long path leaves it empty.
    std::memset(buffer, 0, static_cast<std::size_t>(bufferSize));
    const plat::FileChooserResult chosen = Choose(Request(false, initialFolder, title, filter));
    if (!chosen.chosen || chosen.path.size() + 1 > static_cast<std::size_t>(bufferSize))
        return false;
    std::memcpy(buffer, chosen.path.c_str(), chosen.path.size() + 1);
    if (results) results->push_back(chosen.path);
    return true;
}

bool GetSaveFileName(plat::HWND, char* buffer, const char* initialFolder, const char* title,
                     const char* filter, const char* defaultExtension, int keep) {
    if (!buffer) return false;
    if (!keep) std::memset(buffer, 0, kSaveBufferSize);
    plat::FileChooserRequest request = Request(true, initialFolder, title, filter);
    // strnlen stops at 259 bytes, so a buffer with no terminator inside its 260 bytes still gives
    // a bounded proposed name.
    request.proposedName = std::string(buffer, strnlen(buffer, kSaveBufferSize - 1));
    // A name typed without an extension takes the default one; the chooser adds it, so that
    // it asks before replacing the file that is written.
    request.defaultExtension = defaultExtension ? defaultExtension : "";
    const plat::FileChooserResult chosen = Choose(request);
    if (!chosen.chosen) return false;
    const std::string& path = chosen.path;
    // The path and its terminator must fit in the 260 bytes; a longer path fails the dialog rather
    // than being cut.
    if (path.size() + 1 > kSaveBufferSize) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}
