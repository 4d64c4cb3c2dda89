/*
 * Draws ranking tables and the stage-result box in the 16-dot font onto a surface it is given,
 * using texts and switches from the System record. FormatRankTime and CountDigits shape the value
 * columns, which are fixed width for clear times and right-aligned for other values. DrawRankTable
 * draws one table of a set, with an optional cursor on a place. DrawStageResult sizes its box to
 * the result lines that are switched on, then stacks one cursor mark per table that has a place.
 */
#include "scene/ranking_draw.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/format.h"
#include "base/globals.h"
#include "base/sjis.h"
#include "base/zero_padded.h"
#include "data/player/game_progress.h"
#include "data/player/system_ini.h"
#include "data/project/stage_record.h"
#include "data/project/system_record.h"
#include "gfx/drawing/blit.h"
#include "gfx/surfaces/surface_tables.h"
#include "gfx/text/font.h"
#include "gfx/text/font_tables.h"
#include "scene/scene_manager.h"

namespace {

// The sheet of the 16 x 16 cursor beside a place or a result line, and where it stands.
constexpr int kCursorSheet = 49;
constexpr int kCursorX = 16;
constexpr int kCursorY = 48;
// Each place, result line and cursor step is 16 dots tall.
constexpr int kLineHeight = 16;
// System texts: the value words of the tables (5-9) and the table-switch hint.
constexpr int kTextValueWord = 5;
constexpr int kTextSwitchHint = 24;
// The table box's size in dots; it is drawn one dot right of and below the table's origin.
constexpr int kTableBoxWidth = 270;
constexpr int kTableBoxHeight = 350;

const std::string& SystemText(int index) {
    // Out of range gives a static empty string, so callers can always keep the reference.
    static const std::string empty;
    if (index < 0 || index >= static_cast<int>(EdSystem.vecTexts.Size())) return empty;
    return EdSystem.vecTexts[index];
}

// Letters drawn as letters: the letter icons that stand for a-z in game texts (the font's
// icon setting) are off while the text is drawn, and the setting comes back afterwards.
void DrawLetters(DDSURFACEDATA* target, int x, int y, const char* text) {
    const int icons = Font16.bIcons;
    Font16.bIcons = 0;
    Font16.Draw(target, x, y, text, 1);
    Font16.bIcons = icons;
}

void DrawCursorImage(DDSURFACEDATA* target, int x, int y) {
    DDBltRect(target, x, y, 16, 16, &StdSD[kCursorSheet], kCursorX, kCursorY, 1);
}

bool TableOn(int mode, int table) {
    // False when the mode has no rules or the table has no flag; true only when the flag is
    // nonzero.
    if (mode < 0 || mode >= static_cast<int>(EdSystem.vecRankingRules.Size())) return false;
    const CheckedVector<std::uint8_t>& on = EdSystem.vecRankingRules[mode].vecTableOn;
    return table < static_cast<int>(on.Size()) && on[table] != 0;
}

// Digits of a magnitude, at least two.
std::string TwoDigits(std::int64_t value) {
    // The sign is written separately and the magnitude padded to two digits: -5 gives "-05" and
    // 123 gives "123".
    std::string out = value < 0 ? "-" : "";
    AppendFormat(out, "%02lld", static_cast<long long>(std::llabs(value)));
    return out;
}

}  // namespace

std::string FormatRankTime(std::int32_t hundredths) {
    // Widened to 64 bits before dividing. Example: 12345 hundredths gives 12345 / 6000 = 2
    // minutes, 123 % 60 = 3 seconds and 45 hundredths, so "02:03.45".
    const std::int64_t h = hundredths;
    std::string centi;
    FormatZeroPadded(centi, static_cast<std::int32_t>(h % 100), 2, 1);
    return Format("%s:%s.%s", TwoDigits(h / 6000).c_str(), TwoDigits(h / 100 % 60).c_str(),
                  centi.c_str());
}

int CountDigits(std::int32_t value) {
    // The sign is not counted and the count is capped at 10. Example: 0 gives 1, and -123 gives 3.
    std::int64_t v = value;
    int digits = 1;
    while ((v /= 10) != 0 && digits < 10) ++digits;
    return digits;
}

int CountValue(const CheckedVector<std::int32_t>& values, std::int32_t value) {
    return static_cast<int>(std::count(values.begin(), values.end(), value));
}

namespace {

// Table t of a set at (x, y).
void DrawOneTable(DDSURFACEDATA* target, const RankTable& table, int x, int y, int t,
                  int highlight) {
    Font16.DrawWindow(target, x + 1, y + 1, kTableBoxWidth, kTableBoxHeight);
    const std::string& word = SystemText(t + kTextValueWord);
    // A title in English and the players' names are written as letters.
    if (SystemIni.English != 0)
        DrawLetters(target, x, y, Format("Ranking     %s", word.c_str()).c_str());
    else
        Font16.DrawF(target, x, y, "ランキング    %s", word.c_str());

    // Shows no more than kRankPlaces places, and fewer when the table is shorter.
    const int places = std::min(kRankPlaces, static_cast<int>(table.m_vecEntry.Size()));
    // Clear times are always the 8 characters of "mm:ss.cc". Other tables take the first entry's
    // digit count as the column width.
    const int width = t == kRankTableClearTime ? 8
                      : places > 0             ? CountDigits(table.m_vecEntry[0].m_nValue)
                                               : 1;
    for (int i = 0; i < places; ++i) {
        const RankEntry& entry = table.m_vecEntry[i];
        // An invalid entry leaves its row blank but keeps the place numbers of the rows below.
        if (entry.m_bValid == 0) continue;
        const int row = y + kLineHeight * (i + 1);
        Font16.DrawF(target, x + 16, row, "%d", i + 1);
        DrawLetters(target, x + 64, row, entry.m_strName.c_str());
        if (t == kRankTableClearTime) {
            Font16.DrawF(target, x + 144, row, "%s", FormatRankTime(entry.m_nValue).c_str());
        } else {
            const int d = CountDigits(entry.m_nValue);
            // Right-aligns each value so it ends at column width + 9. Example: width 5 and 3
            // digits start at column 11 and end at column 13, as a 5-digit value does.
            Font16.DrawF(target, x + 16 * (width - d + 9), row, "%d", entry.m_nValue);
        }
    }
    // The hint appears below the last place when CountEnabled gives 2 or more for the play mode.
    // It is centred about x + 136, at 8 dots per half character.
    if (EdSystem.CountEnabled(SceneMgr.m_nPlayMode) >= 2) {
        const std::string& hint = SystemText(kTextSwitchHint);
        Font16.DrawF(target, x + 136 - 8 * CountSjisChars(hint),
                     y + kLineHeight + kLineHeight * kRankPlaces, "%s", hint.c_str());
    }
    // highlight is a place index (0 is the first place), and -1 draws no cursor.
    if (highlight != -1) DrawCursorImage(target, x, y + kLineHeight + kLineHeight * highlight);
}

}  // namespace

void DrawRankTable(DDSURFACEDATA* target, const RankSet& set, int x, int y, int table,
                   int highlight) {
    // An out-of-range table index draws nothing.
    if (table < 0 || table >= static_cast<int>(set.m_vecTable.Size())) return;
    DrawOneTable(target, set.m_vecTable[table], x, y, table, highlight);
}

void DrawStageResult(DDSURFACEDATA* target, int x, int y,
                     const CheckedVector<std::int32_t>& places) {
    const GameProgress& p = Progress;
    // Indexed by table, so the order must match the table indices, with clear time at
    // kRankTableClearTime.
    const std::int32_t values[kRankTables] = {p.m_nScore, p.m_nRestTime, p.m_nClearTime,
                                              p.m_nRestHP, p.m_nRestSP};
    bool shown[kRankTables] = {};
    int lines = 0;
    int labelWidth = 1;
    int valueWidth = 1;
    for (int k = 0; k < kRankTables; ++k) {
        const bool switchOn = k < static_cast<int>(EdStageWork.vecResultLine.Size()) &&
                              EdStageWork.vecResultLine[k] != 0;
        // A line needs its stage switch. Outside test play it also needs its table to be on for
        // the play mode.
        shown[k] = switchOn && (bTestPlay != 0 || TableOn(SceneMgr.m_nPlayMode, k));
        if (!shown[k]) continue;
        ++lines;
        labelWidth = std::max(labelWidth, CountSjisChars(SystemText(kTextValueWord + k)));
        valueWidth = std::max(valueWidth, k == kRankTableClearTime ? 8 : CountDigits(values[k]));
    }
    // Three extra columns around the label and the value. Example: a 4-character label and a
    // 6-digit value give (6 + 4 + 3) * 16 = 208 dots, with one 16-dot row per shown line.
    Font16.DrawWindow(target, x, y, (valueWidth + labelWidth + 3) * 16, kLineHeight * lines);
    int row = y;
    for (int k = 0; k < kRankTables; ++k) {
        if (!shown[k]) continue;
        Font16.DrawF(target, x + 16, row, "%s", SystemText(kTextValueWord + k).c_str());
        // Values start one column after the widest label, which begins at x + 16.
        const int vx = x + 32 + 16 * labelWidth;
        if (k == kRankTableClearTime)
            Font16.DrawF(target, vx, row, "%s", FormatRankTime(values[k]).c_str());
        else
            Font16.DrawF(target, vx, row, "%d", values[k]);
        row += kLineHeight;
    }
    int marks = 0;
    // One mark for each table with a place other than -1, stacked from the top row regardless of
    // which line that table has.
    for (int k = 0; k < kRankTables && k < static_cast<int>(places.Size()); ++k) {
        if (places[k] == -1) continue;
        DrawCursorImage(target, x, y + kLineHeight * marks);
        ++marks;
    }
}
