/*
 * Draws a framed list of save slots at a screen position, one 16-dot row per slot starting at
 * `first`. Each row shows the slot's one-based number and, for a used slot, its save date.
 */
#include "scene/slot_list.h"

#include "gfx/drawing/fill.h"
#include "gfx/text/font_tables.h"

namespace {

// The colour of the separator lines of a slot list.
constexpr std::uint32_t kSeparatorColour = 240;
constexpr int kRowHeight = 16;
constexpr int kListWidth = 320;

}  // namespace

void DrawSlotList(DDSURFACEDATA* surface, int x, int y, CheckedVector<SlotSummary>& summaries,
                  int first, int count) {
    Font16.DrawWindow(surface, x, y, kListWidth, count * kRowHeight);
    for (int r = 0; r < count; ++r) {
        const int top = y + kRowHeight * r;
        if (r != count - 1)
            DDFillRect(surface, x, top + kRowHeight - 1, kListWidth, 1, kSeparatorColour);
        // The index is widened to 64 bits so that `first + r` cannot overflow. Rows before slot 0
        // are skipped. The first index past the end of the list stops the loop, so later rows get
        // neither a separator nor text.
        const long long index = static_cast<long long>(first) + r;
        if (summaries.empty() || index >= static_cast<long long>(summaries.Size())) break;
        if (index < 0) continue;
        Font16.DrawF(surface, x + 16, top, "%lld", index + 1);
        DrawSlotDate(summaries[static_cast<int>(index)], surface, x + 64, top);
    }
}

void DrawSlotDate(const SlotSummary& summary, DDSURFACEDATA* surface, int x, int y) {
    if (summary.m_bUsed == 0) return;
    const SaveTime& t = summary.m_Time;
    Font16.DrawF(surface, x, y, "%04d/%02d/%02d %02d:%02d\n", t.wYear, t.wMonth, t.wDay, t.wHour,
                 t.wMinute);
}
