// Drawing an actor: which pattern of its animations shows this frame, its picture through
// its character effect, its mark, and the frames of a dying actor until it may be removed.
#include <cstdint>
#include <limits>

#include "data/database/anime_records.h"
#include "data/database/database.h"
#include "data/project/system_record.h"
#include "flow/flow_instance.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fill.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/timing/anim_pattern.h"
#include "scene/scene_manager.h"
#include "stage/actors/actor.h"
#include "stage/actors/actor_geometry.h"
#include "stage/actors/game_object.h"
#include "stage/presentation/chara_effect_draw.h"
#include "stage/presentation/effect_instances.h"
#include "stage/presentation/graphic_source.h"
#include "stage/presentation/kept_source.h"

namespace {

// The hero lies dead for one second of frames when no death effect shows its end.
constexpr std::int32_t kHeroDeathFrames = 60;
// A carried item's icon shows from this count of its 96-frame cycle.
constexpr std::int32_t kItemIconFrom = 64;
constexpr std::int32_t kItemIconCycle = 96;

// The kind whose handler draws the running character effect: 0 (plain, never ending) when
// none runs, and for a kind the program does not know.
int EffectKind(const cActorBase& actor) {
    const CharaEffectInstance& effect = actor.m_CharaEffect;
    if (effect.nNumber == 0 || effect.lpRecord == nullptr) return 0;
    const int kind = effect.lpRecord->nKind;
    return kind < 0 || kind >= kCharaEffectKinds ? 0 : kind;
}

CharaEffectHandler EffectHandler(const cActorBase& actor) {
    return CharaEffectDrawTable[EffectKind(actor)];
}

// Runs the handler; its end clears the effect. The handler's result.
int RunEffectHandler(cActorBase& actor, DDSURFACEDATA* surface, GraphicSource& src, int paused,
                     int draw) {
    const int ended = EffectHandler(actor)(actor, surface, src, paused, draw);
    if (ended == 1) actor.m_CharaEffect.nNumber = 0;
    return ended;
}

// Where mark m lies on the mark sheet: 15 marks to a column.
int MarkX(int m) {
    return (m / 15) * 32;
}
int MarkY(int m) {
    return (m % 15) * 32;
}

// The mark of a giant, stretched from the base sprite's size to the sprite's. Kept out of
// DrawMark, which the actor's draw then takes in whole.
[[gnu::noinline]] void DrawStretchedMark(const cActorBase& actor, DDSURFACEDATA* surface, int m) {
    DDBltScale(surface, actor.m_rcScreen.left, actor.m_rcScreen.top, actor.m_nSpriteW,
               actor.m_nSpriteH, MarkStretchSurface(), MarkX(m), MarkY(m), actor.m_nBaseSpriteW,
               actor.m_nBaseSpriteH, DDBLT_COLORKEY);
}

// PatternBase, taken whole into the actor's draw.
[[gnu::always_inline]] inline int PatternBaseOf(const cActorBase& actor) {
    const cEdChara& chara = actor.m_Chara;
    std::int64_t base = chara.nPatternBase;
    const auto& sets = EdDatabase.vecAnimeSet;
    // A set number that names no set (a damaged record) adds nothing.
    if (chara.nAnimeSet >= 0 && chara.nAnimeSet < static_cast<int>(sets.Size())) {
        const cEdAnimeSet& set = sets[chara.nAnimeSet];
        if (chara.nBlockCollision != 0) base += set.nOfsFly;
        if (chara.b32Mode != 0) base += set.nOfs32;
        if (chara.nShotCollision != 0) base += set.nOfsInvincible;
    }
    return Wrap32(base);
}

// KeptActorSource, taken whole into the actor's draw, which asks it for every actor drawn.
[[gnu::always_inline]] inline GraphicSource& KeptSourceOf(cActorBase& actor, int pattern) {
    GraphicSource& src =
        ResolveKeptActorSource(actor.m_SourceStamp, actor.m_Chara.nGraphicSource,
                               actor.m_nGraphicNo, PatternBaseOf(actor), &actor, pattern);
    // The blend follows the animated colours of every frame: set anew each time, it is no
    // part of what the stamp compares.
    actor.SetActorBlend(src);
    return src;
}

}  // namespace

bool NeedsStretch(const cActorBase& actor, const GraphicSource& src) {
    const int giant = actor.GiantSize();
    return src.bOwnSize ? giant != src.nSize : giant > 1;
}

void BlitActorPlain(const cActorBase& actor, DDSURFACEDATA* target, const GraphicSource& src) {
    const int x = actor.m_rcScreen.left, y = actor.m_rcScreen.top;
    const int w = actor.m_nSpriteW, h = actor.m_nSpriteH;
    if (NeedsStretch(actor, src)) {
        // The plain picture needs no work surface: stretched straight to its place, it
        // shows the same pixels with one blit less.
        const int sw = src.nSize * actor.m_nBaseSpriteW;
        const int sh = src.nSize * actor.m_nBaseSpriteH;
        BlitStretchedPicture(target, x, y, w, h, src, sw, sh);
        return;
    }
    if (src.bBlend) {
        D3DSetDiffuse(src.Blend.dwDiffuse);
        D3DSetColorOp(src.Blend.dwColorOp);
        DDBltRect(target, x, y, w, h, src.lpOwn1, src.nSrcX, src.nSrcY, DDBLT_COLORKEY);
        D3DResetDiffuse();
        D3DResetColorOp();
        return;
    }
    DDBltRect(target, x, y, w, h, src.lpOwn1, src.nSrcX, src.nSrcY, DDBLT_COLORKEY);
}

int cActorBase::GetPatternBase(GraphicSource& src) const {
    const int base = PatternBase();
    SetActorBlend(src);
    return base;
}

int cActorBase::PatternBase() const {
    return PatternBaseOf(*this);
}

void cActorBase::SetActorBlend(GraphicSource& src) const {
    const int colour = m_Chara.nInvincibleColour;
    if (m_Chara.nShotCollision != 0 && Screen.lpDTCon != nullptr && EdSystem.bCompat287 != 0 &&
        colour > 0 && colour < kAnimatedColorCount) {
        src.bBlend = 1;
        src.Blend.dwDiffuse = AnimatedColorTable[colour].dwColor;
        src.Blend.dwColorOp = static_cast<std::uint32_t>(AnimatedColorTable[colour].nMode);
        return;
    }
    src.bBlend = 0;
    src.Blend = DDBLEND{};
}

void cActorBase::ResolveActorSource(GraphicSource& src, int pattern) const {
    ResolveGraphicSource(src, GRAPHIC_USER_ACTOR, m_Chara.nGraphicSource, m_nGraphicNo,
                         PatternBase(), this, pattern);
    SetActorBlend(src);
}

GraphicSource& cActorBase::KeptActorSource(int pattern) {
    return KeptSourceOf(*this, pattern);
}

void cActorBase::DrawActor(DDSURFACEDATA* surface, int paused) {
    DrawActor(surface, paused, CurrentViewPlace());
}

void cActorBase::DrawActor(DDSURFACEDATA* surface, int paused, const ViewPlace& view) {
    if (m_Chara.bTransparent != 0) {
        AnimateUndrawn(paused);
        return;
    }
    const int pattern = GetDrawPattern(paused);
    UpdateScreenRect(view);
    if (m_bFixedScreenX) {
        m_rcScreen.left = m_nFixedScreenX;
        m_rcScreen.right = Wrap32(std::int64_t{m_nFixedScreenX} + m_nSpriteW - 1);
    }
    if (m_bFixedScreenY) {
        m_rcScreen.top = m_nFixedScreenY;
        m_rcScreen.bottom = Wrap32(std::int64_t{m_nFixedScreenY} + m_nSpriteH - 1);
    }
    GraphicSource& src = KeptSourceOf(*this, pattern);
    // Without an effect the plain handler would only blit the picture (and never end):
    // most actors take the blit at once, and most of them unstretched and unblended.
    if (EffectKind(*this) != 0)
        RunEffectHandler(*this, surface, src, paused, 1);
    else if (src.bBlend || NeedsStretch(*this, src))
        BlitActorPlain(*this, surface, src);
    else
        DDBltRect(surface, m_rcScreen.left, m_rcScreen.top, m_nSpriteW, m_nSpriteH, src.lpOwn1,
                  src.nSrcX, src.nSrcY, DDBLT_COLORKEY);
    DrawMark(surface);
}

void cActorBase::DrawMark(DDSURFACEDATA* surface) const {
    if (m_Chara.bEmblem != 1) return;
    const int m = m_Chara.nEmblem;
    // Stretched apart: the unstretched mark, the common one, stays small enough to be drawn
    // in the actor's draw itself.
    if (GiantSize() > 1) {
        DrawStretchedMark(*this, surface, m);
        return;
    }
    // A sprite of the run the character's own sprite began, when it is one: the sprite lane
    // takes it as it is (as a cell of its own it would cost a few instructions more).
    DDBltRect(surface, m_rcScreen.left, m_rcScreen.top, 32, 32, &StdSD[kMarkSheet], MarkX(m),
              MarkY(m), DDBLT_COLORKEY);
}

int cActorBase::AdvanceEffect(int paused) {
    GraphicSource src;
    return RunEffectHandler(*this, nullptr, src, paused, 0);
}

void cActorBase::AnimateUndrawn(int paused) {
    // Most actors run their base animation alone, without an effect: the step is all.
    if (!paused && m_listAnime.empty() && !m_AnimPattern.Sequences().empty() &&
        EffectKind(*this) == 0) {
        m_AnimPattern.Next();
        return;
    }
    GetDrawPattern(paused);
    AdvanceEffect(paused);
}

int cActorBase::GetDrawPattern(int paused) {
    // Without animation entries the base animation's step is the pattern.
    if (!paused && m_listAnime.empty() && !m_AnimPattern.Sequences().empty())
        return m_AnimPattern.Next();
    return DrawPatternOfEntries(paused);
}

int cActorBase::DrawPatternOfEntries(int paused) {
    // The base animation's pattern as its step answers it, when it has sequences (without,
    // only its current pattern's look-up reports the fault, as it must).
    int basePattern = 0;
    bool baseAnswered = false;
    if (!paused) {
        basePattern = m_AnimPattern.Next();
        baseAnswered = !m_AnimPattern.Sequences().empty();
        for (auto it = m_listAnime.begin(); it != m_listAnime.end();) {
            if (it->m_bPaused) {
                ++it;
                continue;
            }
            // A one-shot animation that reached its closing step is over.
            if (it->m_Pattern.Next() == ANIM_ONESHOT_END) {
                it = m_listAnime.erase(it);
            } else {
                it->m_nLength = Wrap32(std::int64_t{it->m_nLength} - 1);
                ++it;
            }
        }
    }

    // Among the running entries, a limited entry with the least length left wins over the
    // entries before it; an unlimited one is taken only while nothing has been taken yet.
    // A limited entry that has run out while the best one has too fixes the choice; after
    // that only an entry that ran out more recently than the best (a greater length of 0 or
    // less) wins.
    AnimeEntry* chosen = nullptr;
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    bool fixed = false;
    for (AnimeEntry& entry : m_listAnime) {
        if (entry.m_bPaused) continue;
        const std::int32_t length = entry.m_nLength;
        if (!fixed) {
            if (entry.m_bLimited == 1 && length <= 0 && best <= 0) {
                chosen = &entry;
                best = length;
                fixed = true;
            } else if (entry.m_bLimited == 1 && length < best) {
                chosen = &entry;
                best = length;
            } else if (entry.m_bLimited != 1 && chosen == nullptr) {
                chosen = &entry;
                best = std::numeric_limits<std::int32_t>::max();
            }
        } else if (length <= 0 && length > best) {
            chosen = &entry;
            best = length;
        }
    }
    // With every entry paused none is chosen, and the base animation shows.
    if (chosen) return chosen->m_Pattern.GetPattern();
    return baseAnswered ? basePattern : m_AnimPattern.GetPattern();
}

int cActorBase::DrawDying(DDSURFACEDATA* surface, int paused) {
    // An effect that never ends (none, or a kind without its own handler) would keep the
    // actor dying for ever: it counts as no effect.
    const bool effectRunning = EffectKind(*this) != 0;
    GraphicSource src;
    if (effectRunning) ResolveActorSource(src, 0);
    if (m_nOperator != 0) {
        // A character goes when its death effect has run out, or at once without one.
        if (!effectRunning) return 1;
        return RunEffectHandler(*this, surface, src, paused, 1);
    }
    // The hero's death effect plays to its end; only then does the hero lie still for the
    // counted frames, so that the player sees the death before the stage goes on.
    if (effectRunning) {
        RunEffectHandler(*this, surface, src, paused, 1);
        return 0;
    }
    if (!paused) m_nDeathFrames = Wrap32(std::int64_t{m_nDeathFrames} + 1);
    return m_nDeathFrames > kHeroDeathFrames ? 1 : 0;
}

void cActorBase::DrawGauge(DDSURFACEDATA* surface, GaugeAnim& gauge, int isSp, int paused) {
    if (gauge.nFrames <= 0 || m_bDying) return;
    DDSURFACEDATA* sheet = &StdSD[kAccessorySurface];
    // A tall accessory sheet holds rows 2 dots apart from 208; the older layout 16 apart
    // from 128.
    const bool tall = sheet->nHeight > 208;
    const int r = tall ? 208 : 128;
    const int s = tall ? 2 : 16;
    const int sx = isSp ? 64 : 0;
    const int x = Wrap32(std::int64_t{CenterX()} - 25);
    const int y = Wrap32(std::int64_t{m_rcScreen.top} - (isSp ? 7 : 3));
    const int value = isSp ? m_nSp : m_nHp;
    const int max = isSp ? m_Chara.nMaxSp : m_Chara.nMaxHp;
    const int low = EdSystem.CheckThreshold(isSp ? 3 : 2, value, max);
    const int length = gauge.nLength < 0 ? 0 : (gauge.nLength > 50 ? 50 : gauge.nLength);
    // The frame, the bar over it and the change over that, as keyed cells of the sheet in
    // that order. A part of no dots (an empty bar; a gain or a loss under a dot, as in the
    // last of a change's frames or after a change too small for a dot) draws nothing: no
    // cell is asked for it.
    DDKEYEDCELL parts[3];
    int count = 0;
    parts[count++] = DDKEYEDCELL{x, y, 50, 2, sx, r};
    if (length > 0) parts[count++] = DDKEYEDCELL{x, y, length, 2, sx, low ? r + 2 * s : r + s};
    // A gain is the end of the bar; a loss is the part just lost, right of it.
    if (gauge.dShown >= 0) {
        int gain = static_cast<int>(gauge.dShown);
        if (gain > length) gain = length;
        if (gain > 0)
            parts[count++] =
                DDKEYEDCELL{x + length - gain, y, gain, 2, sx + length - gain, r + 4 * s};
    } else {
        int loss = static_cast<int>(-gauge.dShown);
        if (loss > 50 - length) loss = 50 - length;
        if (loss > 0) parts[count++] = DDKEYEDCELL{x + length, y, loss, 2, sx + length, r + 3 * s};
    }
    DDBltKeyedCells(surface, sheet, parts, count);
    if (paused) return;
    --gauge.nFrames;
    if (gauge.nFrames >= 60)
        gauge.dShown -= gauge.dStep;
    else
        gauge.dShown = 0;
}

void cCharaActor::DrawCarriedItemIconOf(DDSURFACEDATA* surface) {
    if (!m_bOnScreen || m_Chara.bTransparent != 0) return;
    ++m_nItemBlink;
    if (m_nItemBlink >= kItemIconCycle) m_nItemBlink = 0;
    if (m_nItemBlink >= kItemIconFrom) {
        const cEdItem& item = m_CarriedItem.m_Item;
        DrawGraphicIcon(surface, CenterX() - m_CarriedItem.m_nSpriteW / 4,
                        m_rcScreen.top - m_CarriedItem.m_nSpriteH / 2, item.nGraphicSource,
                        item.nGraphic, item.nPatternBase);
    }
}
