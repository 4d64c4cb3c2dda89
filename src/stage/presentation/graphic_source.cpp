// Graphic sources: sheets, cells and copies of the five graphic kinds.
#include "stage/presentation/graphic_source.h"

#include "data/database/chara_exc_records.h"
#include "data/database/database.h"
#include "data/player/system_ini.h"
#include "gfx/display/display.h"
#include "gfx/surfaces/surface_tables.h"
#include "stage/actors/game_object.h"
#include "stage/play/game_scene.h"
#include "stage/presentation/kept_source.h"

namespace {

// Returned for every index that names no surface, so callers always get a non-null pointer.
DDSURFACEDATA g_NoSurface;
// These starting values are the ones ResetDrawSurfaces restores.
DDSURFACEDATA* g_lpMarkStretch = &StdSD[kMarkSheet + 1];
DDSURFACEDATA* g_lpWork1 = &StdSD[67];
DDSURFACEDATA* g_lpWork2 = &StdSD[70];

// Rows of a block, character or item sheet.
constexpr int kSheetRows = 15;
// Rows of the shot-cell sheets.
constexpr int kShotRows = 30;

// Bounds-checked against the standard surface count.
DDSURFACEDATA* Std(int index) {
    return index >= 0 && index < kStdSurfaceCount ? &StdSD[index] : &g_NoSurface;
}

// With no game scene or an index past the own-bitmap list, this gives the no-surface entry.
DDSURFACEDATA* OwnBitmap(int index) {
    if (lpGame == nullptr || index < 0 || index >= static_cast<int>(lpGame->OwnBitmaps().Size()))
        return &g_NoSurface;
    return &lpGame->OwnBitmaps()[index];
}

// Both the surface data and its inner surface must exist.
bool HasSurface(const DDSURFACEDATA& sd) {
    return sd.lpDS != nullptr && sd.lpDS->lpDDSurface != nullptr;
}

// Sheets hold 15 rows of 32-dot cells. Number 17 is sheet 1, row 2, y 64. Each sheet index has two
// surfaces, one per facing.
void Character(GraphicSource& src, int user, int number, int column, const cGameObject* object,
               int extra) {
    const int sheet = number / kSheetRows;
    const int row = number % kSheetRows;
    // A number that names no character sheet (a damaged record) takes the fallback cell
    // below, never a sheet that follows the character sheets.
    bool outside = number < 0 || sheet >= kCharaSheetCount;
    int own = kCharaSheetFirst;
    int other = kCharaSheetFirst + 1;
    src.nSrcY = row * 32;
    if (user == GRAPHIC_USER_ACTOR) {
        const int facing = object != nullptr && object->m_bFacingRight ? 1 : 0;
        own = kCharaSheetFirst + 2 * sheet + facing;
        other = kCharaSheetFirst + 2 * sheet + (1 - facing);
        src.nSrcX = ActorCellX(column, extra);
    } else if (column >= 20) {
        own = other = kCharaSheetFirst + 2 * sheet + 1;
        src.nSrcX = (column - 20) * 32;
    } else {
        own = other = kCharaSheetFirst + 2 * sheet;
        src.nSrcX = column * 32;
    }
    // A cell outside the chosen sheet's size also takes the fallback.
    if (!outside) outside = !OnSheet(StdSD[own], src.nSrcX, src.nSrcY);
    if (outside) {
        // The fallback is the top-left cell of the first character sheet.
        own = other = kCharaSheetFirst;
        src.nSrcX = src.nSrcY = 0;
    }
    src.lpOwn1 = &StdSD[own];
    src.lpOwn2 = &StdSD[own + kCharaSecondCopy];
    src.lpOther1 = &StdSD[other];
    src.lpOther2 = &StdSD[other + kCharaSecondCopy];
}

void Own(GraphicSource& src, int user, int number, int column, const cGameObject* object,
         int extra) {
    const bool actor = user == GRAPHIC_USER_ACTOR;
    const int facing = actor && object != nullptr && object->m_bFacingRight ? 1 : 0;
    // Four bitmaps per own number from 1: number 1 uses 0 to 3, the two facings of the first copy,
    // then those of the second. Computed in 64 bits before narrowing.
    const int base = static_cast<int>(std::int64_t{number} * 4 - 4);
    src.lpOwn1 = OwnBitmap(base + facing);
    src.lpOther1 = OwnBitmap(base + (1 - facing));
    src.lpOwn2 = OwnBitmap(base + 2 + facing);
    src.lpOther2 = OwnBitmap(base + 2 + (1 - facing));
    // Only actors add extra to the column.
    const std::int64_t cell = std::int64_t{column} + (actor ? extra : 0);
    const auto& table = EdDatabase.vecBmpCharaExc;
    const bool known = number >= 1 && number < static_cast<int>(table.Size());
    // With a cell-width multiple k, cells are 32k dots and each row holds 16 / k of them. Example:
    // k = 3 gives 5 per row, so cell 7 is at (192, 96).
    if (known && table[number].bCellWidth != 0) {
        // A multiple below 1 counts as 1, and one above 16 still leaves a cell per row.
        int k = table[number].nCellWidth;
        if (k < 1) k = 1;
        // The cap keeps k within the 8-bit nSize.
        if (k > 255) k = 255;
        const int perRow = 16 / k > 0 ? 16 / k : 1;
        src.nSrcX = static_cast<int>((cell % perRow) * 32 * k);
        src.nSrcY = static_cast<int>((cell / perRow) * 32 * k);
        src.nSize = static_cast<std::uint8_t>(k);
        src.bOwnSize = 1;
    } else {
        // Without a multiple: 16 cells of 32 dots per row, so cell 17 is at (32, 32).
        src.nSrcX = static_cast<int>((cell % 16) * 32);
        src.nSrcY = static_cast<int>((cell / 16) * 32);
    }
}

}  // namespace

DDSURFACEDATA* NoSurface() {
    return &g_NoSurface;
}

void ResolveGraphicSource(GraphicSource& src, int user, int kind, int number, int column,
                          const cGameObject* object, int extra) {
    // Every field is reset first, so an unknown kind leaves the no-surface entry at (0, 0), size
    // 1.
    src.bBlend = 0;
    src.bOwnSize = 0;
    src.nSize = 1;
    src.nSrcX = src.nSrcY = 0;
    src.lpOwn1 = src.lpOwn2 = src.lpOther1 = src.lpOther2 = &g_NoSurface;
    switch (kind) {
        case GRAPHIC_BLOCK:
            src.lpOwn1 = src.lpOther1 = &StdSD[kBlockSheet];
            src.lpOwn2 = src.lpOther2 = &StdSD[kBlockSheet + 1];
            // Block sheets run down each column first: number 17 is at x 32, y 64.
            src.nSrcX = (number / kSheetRows) * 32;
            src.nSrcY = (number % kSheetRows) * 32;
            break;
        case GRAPHIC_CHARA:
            Character(src, user, number, column, object, extra);
            break;
        case GRAPHIC_ITEM:
            src.lpOwn1 = src.lpOther1 = &StdSD[kItemSheet];
            src.lpOwn2 = src.lpOther2 = &StdSD[kItemSheet + 1];
            // Item columns are 64 dots wide, two cells each; for item users, extra 1 selects the
            // right-hand cell.
            src.nSrcX = (number / kSheetRows) * 64 + (user == GRAPHIC_USER_ITEM ? extra * 32 : 0);
            src.nSrcY = (number % kSheetRows) * 32;
            break;
        case GRAPHIC_SHOT: {
            // Non-actors read the first shot sheet; actors read the sheet of their facing, through
            // the bounds-checked lookup.
            int own = kShotCellSheet, other = kShotCellSheet;
            if (user == GRAPHIC_USER_ACTOR) {
                const int facing = object != nullptr && object->m_bFacingRight ? 1 : 0;
                own = kShotCellSheet + facing;
                other = kShotCellSheet + (1 - facing);
            }
            src.lpOwn1 = src.lpOwn2 = Std(own);
            src.lpOther1 = src.lpOther2 = Std(other);
            src.nSrcX = (number / kShotRows) * 64;
            src.nSrcY = (number % kShotRows) * 32;
            break;
        }
        case GRAPHIC_OWN:
            Own(src, user, number, column, object, extra);
            break;
        default:
            break;
    }
    // Stretching reads the first copy when VideoStretch holds, else the second.
    const bool first = VideoStretch();
    src.lpStretchOwn = first ? src.lpOwn1 : src.lpOwn2;
    src.lpStretchOther = first ? src.lpOther1 : src.lpOther2;
}

GraphicSource& ResolveKeptActorSourceAfresh(GraphicSourceStamp& stamp, int kind, int number,
                                            int column, const cGameObject* object, int extra) {
    const std::int32_t facing = object != nullptr && object->m_bFacingRight ? 1 : 0;
    ResolveGraphicSource(stamp.src, GRAPHIC_USER_ACTOR, kind, number, column, object, extra);
    // Own bitmaps are never marked kept.
    stamp.bKept = kind != GRAPHIC_OWN;
    stamp.nKind = kind;
    stamp.nNumber = number;
    stamp.nColumn = column;
    stamp.nExtra = extra;
    stamp.bFacingRight = facing;
    stamp.bVideoStretch = VideoStretch() ? 1 : 0;
    // The size of the sheet the cell was looked for on (none for a number past the sheets).
    const int sheet = number / kSheetRows;
    // The same sheet Character chooses for this facing; null for other kinds and for numbers
    // outside the character sheets.
    stamp.lpSheet = kind == GRAPHIC_CHARA && number >= 0 && sheet < kCharaSheetCount
                        ? &StdSD[kCharaSheetFirst + 2 * sheet + facing]
                        : nullptr;
    stamp.nSheetW = stamp.lpSheet ? stamp.lpSheet->nWidth : 0;
    stamp.nSheetH = stamp.lpSheet ? stamp.lpSheet->nHeight : 0;
    // The cell's own row, not the fallback's: a row below the sheet is off it too.
    stamp.bOnSheet = stamp.lpSheet != nullptr &&
                     OnSheet(*stamp.lpSheet, ActorCellX(column, extra), (number % kSheetRows) * 32);
    return stamp.src;
}

int PickCharacterSheet(int index, int other) {
    // Only under DirectDraw without lpDTCon may the second copy be picked; out-of-range indices
    // come back unchanged.
    if (Screen.lpDTCon != nullptr || Screen.lpDDCon == nullptr) return index;
    const int second = index + kCharaSecondCopy;
    if (index < 0 || second >= kStdSurfaceCount) return index;
    // With other 0, the second copy is taken when the first lacks a surface; otherwise it is taken
    // whenever the second has one.
    if (other == 0 ? !HasSurface(StdSD[index]) : HasSurface(StdSD[second])) return second;
    return index;
}

void SetDrawSurfaces() {
    g_lpMarkStretch = VideoStretch() ? &StdSD[kMarkSheet] : &StdSD[kMarkSheet + 1];
    g_lpWork1 = &StdSD[67];
    // The second work surface is 68 under DirectDraw without lpDTCon, else 70.
    g_lpWork2 = Screen.lpDTCon == nullptr && Screen.lpDDCon != nullptr ? &StdSD[68] : &StdSD[70];
}

void ResetDrawSurfaces() {
    g_lpMarkStretch = &StdSD[kMarkSheet + 1];
    g_lpWork1 = &StdSD[67];
    g_lpWork2 = &StdSD[70];
}

DDSURFACEDATA* MarkStretchSurface() {
    return g_lpMarkStretch;
}

DDSURFACEDATA* WorkSurface1() {
    return g_lpWork1;
}

DDSURFACEDATA* WorkSurface2() {
    return g_lpWork2;
}

// Icons are 16 by 16, scaled down from the 32 by 32 cells of the second copies. Items are the
// exception: they are copied unscaled from the mini sheet, where number 17 is at (32, 32).
void DrawGraphicIcon(DDSURFACEDATA* target, int x, int y, int kind, int number, int column) {
    switch (kind) {
        case GRAPHIC_BLOCK:
            DDBltScale(target, x, y, 16, 16, &StdSD[kBlockSheet + 1], (number / kSheetRows) * 32,
                       (number % kSheetRows) * 32, 32, 32, DDBLT_COLORKEY);
            break;
        case GRAPHIC_CHARA: {
            const int sheet = number / kSheetRows;
            // A character number outside the sheets draws nothing.
            if (number < 0 || sheet >= kCharaSheetCount) break;
            DDBltScale(target, x, y, 16, 16,
                       &StdSD[kCharaSheetFirst + 2 * sheet + kCharaSecondCopy], column * 32,
                       (number % kSheetRows) * 32, 32, 32, DDBLT_COLORKEY);
            break;
        }
        case GRAPHIC_ITEM:
            DDBltRect(target, x, y, 16, 16, &StdSD[kItemMiniSheet], (number / kSheetRows) * 32,
                      (number % kSheetRows) * 16, DDBLT_COLORKEY);
            break;
        case GRAPHIC_SHOT:
            DDBltScale(target, x, y, 16, 16, &StdSD[kShotCellSheet], (number / kShotRows) * 64,
                       (number % kShotRows) * 32, 32, 32, DDBLT_COLORKEY);
            break;
        case GRAPHIC_OWN: {
            GraphicSource src;
            // Own bitmaps resolve as a non-actor, and the whole cell of 32 times the size is
            // scaled down from the second copy.
            ResolveGraphicSource(src, GRAPHIC_USER_OTHER, kind, number, column, nullptr, 0);
            DDBltScale(target, x, y, 16, 16, src.lpOwn2, src.nSrcX, src.nSrcY, 32 * src.nSize,
                       32 * src.nSize, DDBLT_COLORKEY);
            break;
        }
        default:
            break;
    }
}
