// Drawing an item: its picture (stretched when it is larger than its cells) and its mark.
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/timing/anim_pattern.h"
#include "stage/actors/item_object.h"
#include "stage/presentation/graphic_source.h"

// A hidden item draws nothing. With hold the current pattern is drawn again; otherwise the
// animation advances a frame.
void cItemObject::Draw(DDSURFACEDATA* target, int hold) {
    if (m_Item.bHidden) return;
    const int pattern = hold ? m_AnimPattern.GetPattern() : m_AnimPattern.Next();
    GraphicSource src;
    ResolveGraphicSource(src, GRAPHIC_USER_ITEM, m_Item.nGraphicSource, m_Item.nGraphic,
                         m_Item.nPatternBase, this, pattern);
    const int giant = GiantSize();
    // An own-size cell is already nSize x 32 dots, so it is stretched only when the giant size
    // differs. For example nSize 2 and giant 2 give a plain blit; other kinds stretch at any giant
    // size above 1.
    const bool stretched = src.bOwnSize ? giant != src.nSize : giant > 1;
    const int x = m_rcScreen.left, y = m_rcScreen.top;
    // A stretch reads base size x nSize from the stretch copy; a plain blit reads the first copy.
    if (stretched)
        DDBltScale(target, x, y, m_nSpriteW, m_nSpriteH, src.lpStretchOwn, src.nSrcX, src.nSrcY,
                   m_nBaseSpriteW * src.nSize, m_nBaseSpriteH * src.nSize, DDBLT_COLORKEY);
    else
        DDBltRect(target, x, y, m_nSpriteW, m_nSpriteH, src.lpOwn1, src.nSrcX, src.nSrcY,
                  DDBLT_COLORKEY);
    if (m_Item.bEmblem != 1) return;
    const int d = m_Item.nEmblem;
    // Marks lie 15 to a column in 32-dot cells. For example d 17 gives sx 32, sy 64.
    const int sx = (d / 15) * 32, sy = (d % 15) * 32;
    // Unscaled, the 32 x 32 mark comes from the mark sheet; scaled, the base-size cell of the
    // stretch mark surface fills the sprite.
    if (giant <= 1)
        DDBltRect(target, x, y, 32, 32, &StdSD[kMarkSheet], sx, sy, DDBLT_COLORKEY);
    else
        DDBltScale(target, x, y, m_nSpriteW, m_nSpriteH, MarkStretchSurface(), sx, sy,
                   m_nBaseSpriteW, m_nBaseSpriteH, DDBLT_COLORKEY);
}
