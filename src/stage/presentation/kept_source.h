// An actor's graphic source kept with what it was resolved from (GraphicSourceStamp): an
// actor shows the same cell for frames on end, and the look-up need not be made again while
// nothing it read has changed. Inline: every drawn actor asks once a frame, and most of the
// time the answer is the kept one.
#pragma once

#include <cstdint>

#include "data/player/system_ini.h"
#include "gfx/display/display.h"
#include "stage/actors/game_object.h"
#include "stage/presentation/graphic_source.h"

// Whether stretched blits take the first copies: DirectDraw with video stretching.
inline bool VideoStretch() {
    return Screen.lpDTCon == nullptr && Screen.lpDDCon != nullptr && SystemIni.DD_VideoStretch != 0;
}

// The x of an actor's cell: its frames' column plus the pattern, in dots.
inline int ActorCellX(int column, int extra) {
    return static_cast<int>((std::int64_t{column} + extra) * 32);
}

// Whether the cell at (x, y) lies on the character sheet (x may lie left of it).
inline bool OnSheet(const DDSURFACEDATA& sd, int x, int y) {
    return x >= 0 && y < sd.nHeight && x < sd.nWidth;
}

// ResolveGraphicSource for an actor (user 1) into the stamp, kept with its inputs.
GraphicSource& ResolveKeptActorSourceAfresh(GraphicSourceStamp& stamp, int kind, int number,
                                            int column, const cGameObject* object, int extra);

// ResolveGraphicSource for an actor (user 1) through its stamp: the kept source while every
// input is the same, else the source resolved again and kept. Handed out in place; its blend
// is the caller's to set (no input of the look-up).
inline GraphicSource& ResolveKeptActorSource(GraphicSourceStamp& stamp, int kind, int number,
                                             int column, const cGameObject* object, int extra) {
    const std::int32_t facing = object != nullptr && object->m_bFacingRight ? 1 : 0;
    if (stamp.bKept && stamp.nKind == kind && stamp.nNumber == number && stamp.nColumn == column &&
        stamp.bFacingRight == facing && stamp.bVideoStretch == (VideoStretch() ? 1 : 0) &&
        (stamp.lpSheet == nullptr ||
         (stamp.lpSheet->nWidth == stamp.nSheetW && stamp.lpSheet->nHeight == stamp.nSheetH))) {
        if (stamp.nExtra == extra) return stamp.src;
        // Another frame of the same cell row: while the cell lies on the sheet before and
        // after, only its x moves (an actor's animation changes nothing else).
        if (stamp.bOnSheet) {
            const int x = ActorCellX(column, extra);
            if (OnSheet(*stamp.lpSheet, x, stamp.src.nSrcY)) {
                stamp.src.nSrcX = x;
                stamp.nExtra = extra;
                return stamp.src;
            }
        }
    }
    return ResolveKeptActorSourceAfresh(stamp, kind, number, column, object, extra);
}
