/*
 * The map menu: a window of the System record's map-menu items, leading to sub-states for saving
 * to a slot, switching auto-save, returning to the world map and returning to the title. The
 * constructor registers the handlers of states 1 to 5, and the base Run calls Enter once and then
 * the current state's handler each frame. Within a state, m_nStep sequences its steps and goes
 * back to 0 whenever the state is left. MenuCursor works as a stack: Push opens a level for a list
 * or confirmation, Previous reads the level below it, and Pop returns to the outer row.
 */
#include "scene/map_menu_scene.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/window_requests.h"
#include "data/player/game_progress.h"
#include "data/project/system_record.h"
#include "gfx/display/display.h"
#include "gfx/drawing/blit.h"
#include "gfx/drawing/fill.h"
#include "gfx/drawing/window_frame.h"
#include "gfx/text/font.h"
#include "gfx/text/font_tables.h"
#include "scene/menu_cursor.h"
#include "scene/menu_window.h"
#include "scene/scene_manager.h"
#include "scene/slot_list.h"

namespace {

// Indices into StdSD. The window sheet frames the menu, the accessory sheet holds both cursor
// images, and all three are handed to the base for loading and release.
constexpr int kWindowSheet = 45;
constexpr int kSymbolSheet = 50;
constexpr int kAccessorySheet = 49;

// System texts of the sub-menus.
constexpr int kTextTotal = 4;
// First of two consecutive texts (12 and 13) drawn as the rows of the save confirmation; only row
// 0 saves.
constexpr int kTextSaveYes = 12;
// Texts 14 and 15; row 0 turns auto-save on and row 1 turns it off.
constexpr int kTextAutoSaveOn = 14;
// A single notice text, shown alone when no save slot is known yet.
constexpr int kTextNoSlot = 16;
// Texts 17 and 18 of the back-to-title confirmation; only row 0 leaves.
constexpr int kTextToTitle = 17;

// Indices into m_Handlers. OnMenu reaches states 2 to 5 as a map-menu item id plus 2, so item 0
// saves and item 3 goes back to the title.
enum : int {
    kStateMenu = 1,
    kStateSave = 2,
    kStateAutoSave = 3,
    kStateBackToMap = 4,
    kStateBackToTitle = 5,
    kStateLeave = 6,
};

// The cell at (64, 0) of the accessory sheet, drawn with its colour key; SecondCursor16 draws the
// cell at (80, 0), which marks the outer row while a confirmation is open.
void Cursor16(int x, int y) {
    DDBltRect(&Screen.BackBuffer, x, y, 16, 16, &StdSD[kAccessorySheet], 64, 0, DDBLT_COLORKEY);
}
void SecondCursor16(int x, int y) {
    DDBltRect(&Screen.BackBuffer, x, y, 16, 16, &StdSD[kAccessorySheet], 80, 0, DDBLT_COLORKEY);
}
// Draws the cursor where the top level of the cursor stack stands.
void CursorHere() {
    const CursorState& c = *MenuCursor.Current();
    Cursor16(c.nX, c.nY);
}

void PlainBackground() {
    // Clears the whole 640 x 480 back buffer to colour 16 before each screen is drawn.
    DDFillRect(&Screen.BackBuffer, 0, 0, 640, 480, 16);
}

// Decimal digits of a positive number, at most 11.
int Digits(std::int32_t value) {
    // The count is done in a long long. For 12345 the loop sees 12345, 1234, 123 and 12, giving 5.
    // Zero or a negative value gives 1.
    int n = 1;
    for (long long v = value; v >= 10; v /= 10) ++n;
    return std::min(n, 11);
}

}  // namespace

cMapMenuScene::cMapMenuScene()
    : cMenuSceneStates(kMenuLatchMask, {kWindowSheet, kSymbolSheet, kAccessorySheet}) {
    m_Handlers[kStateMenu] = &cMapMenuScene::OnMenu;
    m_Handlers[kStateSave] = &cMapMenuScene::OnSave;
    m_Handlers[kStateAutoSave] = &cMapMenuScene::OnAutoSave;
    m_Handlers[kStateBackToMap] = &cMapMenuScene::OnBackToMap;
    m_Handlers[kStateBackToTitle] = &cMapMenuScene::OnBackToTitle;
}

void cMapMenuScene::Enter() {
    // Uses music index 1. m_vecItems then holds the map-menu ids to show, in row order.
    EnterCommon(1);
    cMenuSceneBase::BuildItems(EdSystem.vecMapMenu, m_vecItems);
    m_nStep = 0;
}

bool cMapMenuScene::TotalLine(int* lpX, int* lpWidth) {
    // Gives the position and width of the best-total line, centred on x = 320. Example: a
    // 4-character label and a total of 1234 give (4 + 4) * 16 = 128 wide, at x = 256.
    const std::int32_t total = Progress.m_nTotalBest;
    if (EdSystem.bStoryShowTotal == 0 || total <= 0) return false;
    const int width = (CountSjisChars(EdSystem.vecTexts[kTextTotal]) + Digits(total)) * 16;
    *lpWidth = width;
    *lpX = 320 - width / 2;
    return true;
}

// The window is one character wider than the longest item, which leaves a 16-dot column for the
// cursor. It has one 16-dot row per item.
void cMapMenuScene::Draw() {
    PlainBackground();
    int chars = 0;
    for (std::int32_t id : m_vecItems)
        chars = std::max(chars, CountSjisChars(EdSystem.vecMapMenu[id].strItemText));
    const int count = static_cast<int>(m_vecItems.Size());
    DDDrawWindow(&Screen.BackBuffer, kMenuX, kMenuY, (chars + 1) * 16, count * 16,
                 &StdSD[kWindowSheet], 1, 240);
    for (int row = 0; row < count; ++row)
        Font16.Draw(&Screen.BackBuffer, kMenuX + 16, kMenuY + 16 * row,
                    EdSystem.vecMapMenu[m_vecItems[row]].strItemText.c_str(), 0);
    int x = 0;
    int width = 0;
    if (TotalLine(&x, &width)) {
        Font16.DrawWindow(&Screen.BackBuffer, x, kTotalY, width, 16);
        Font16.DrawF(&Screen.BackBuffer, x, kTotalY, "%s%d", EdSystem.vecTexts[kTextTotal].c_str(),
                     Progress.m_nTotalBest);
    }
    // Runs every frame that draws the menu, so the palette animation keeps moving while the player
    // chooses.
    AnimatePaletteColors();
}

void cMapMenuScene::FadeIn() {
    Draw();
    // During the fade the cursor stays on the first row; the state switches to the menu only when
    // FadeInStep reports the fade is done.
    Cursor16(kMenuX, kMenuY);
    if (cMenuSceneBase::FadeInStep()) m_nState = kStateMenu;
}

void cMapMenuScene::OnMenu() {
    const cInput& input = InputList[0];
    MenuCursor.Move(input, kMenuX, kMenuY, 0, 16, 1, static_cast<int>(m_vecItems.Size()));
    PlayCursorSe(input, 2, 0);
    if (input.wButton & kMenuConfirm) {
        PlaySystemSe(SystemSe::Confirm);
        // The chosen item's id selects the sub-state. The pushed level keeps this row so that the
        // sub-state's Pop(1) lands back on it.
        m_nState = m_vecItems[MenuCursor.Current()->nRow] + 2;
        MenuCursor.Push(0);
        return;
    }
    if (input.wButton & kMenuCancel) {
        PlaySystemSe(SystemSe::Cancel);
        // Cancel leaves through the back-to-map state, as item 2 would.
        m_nState = kStateBackToMap;
        return;
    }
    // Reached only when no button ended the state, so a frame that changes state draws nothing
    // here.
    Draw();
    CursorHere();
}

void cMapMenuScene::OnSave() {
    const cInput& input = InputList[0];
    const int count = static_cast<int>(SlotSummaries.Size());
    if (m_nStep == 0) {
        *MenuCursor.Current() = CursorState{};
        // A game never saved has slot -1: the list move puts the cursor on the first row.
        MenuCursor.Current()->nRow = Progress.m_nSlot;
        // The summaries are rescanned each time the list opens, so it shows the files as they are
        // now. The list's top row starts at the current slot.
        m_nStep = 1;
        ScanSaveSlots(SlotSummaries);
        m_nSlotRows = std::min(count, 10);
        m_nSlotTop = MenuCursor.Current()->nRow;
    }
    if (m_nStep == 1) {
        // Scrolls a window of at most 10 rows over all the slots. m_nSlotTop follows the cursor.
        MenuCursor.MoveList(input, 1, &m_nSlotTop, kSlotListY, 16, kSlotListX, m_nSlotRows, count,
                            1);
        PlayCursorSe(input, 3, 0);
        if (input.wButton & kMenuConfirm) {
            PlaySystemSe(SystemSe::Confirm);
            MenuCursor.Push(0);
            m_nStep = 2;
            MenuCursor.Current()->nRow = 1;  // "no" first
            return;
        }
        if (input.wButton & kMenuCancel) {
            PlaySystemSe(SystemSe::Cancel);
            // Drops the level pushed by OnMenu, which puts the cursor back on the save item.
            MenuCursor.Pop(1);
            m_nState = kStateMenu;
            m_nStep = 0;
            return;
        }
        PlainBackground();
        DrawSlotList(&Screen.BackBuffer, kSlotListX, kSlotListY, SlotSummaries, m_nSlotTop,
                     m_nSlotRows);
        CursorHere();
        return;
    }
    // The confirmation.
    const int x = EdSystem.MenuLeft(320, kTextSaveYes, 2, 1);
    MenuCursor.Move(input, x, 400, 0, 16, 1, 2);
    PlayCursorSe(input, 2, 0);
    const bool confirm = (input.wButton & kMenuConfirm) != 0;
    const bool cancel = (input.wButton & kMenuCancel) != 0;
    if (confirm || cancel) {
        if (confirm && MenuCursor.Current()->nRow == 0) {
            // The file records its own slot; a failed write keeps the slot the game had.
            const int slot = MenuCursor.Previous()->nRow;
            const std::int32_t before = Progress.m_nSlot;
            Progress.m_nSlot = slot;
            if (Progress.SaveSlot(slot)) {
                PlaySystemSe(SystemSe::Saved);
            } else {
                Progress.m_nSlot = before;
                PlaySystemSe(SystemSe::Refusal);
            }
        } else {
            PlaySystemSe(confirm ? SystemSe::Confirm : SystemSe::Cancel);
        }
        // After a save or a refusal the confirmation closes back into the list (step 1), not into
        // the menu.
        MenuCursor.Pop(1);
        m_nStep = 1;
        return;
    }
    PlainBackground();
    DrawSlotList(&Screen.BackBuffer, kSlotListX, kSlotListY, SlotSummaries, m_nSlotTop,
                 m_nSlotRows);
    DrawMenu(EdSystem, x, 400, kTextSaveYes, 2, 1);
    // The second cursor keeps the chosen slot marked under the confirmation.
    SecondCursor16(MenuCursor.Previous()->nX, MenuCursor.Previous()->nY);
    CursorHere();
}

void cMapMenuScene::OnAutoSave() {
    const cInput& input = InputList[0];
    if (m_nStep == 0) {
        *MenuCursor.Current() = CursorState{};
        // The cursor opens on the choice that matches the current setting: row 0 when auto-save is
        // on.
        MenuCursor.Current()->nRow = Progress.m_bAutoSave != 0 ? 0 : 1;
        // Slot -1 means the game has no slot yet, so step 2 shows only the notice.
        m_nStep = Progress.m_nSlot == -1 ? 2 : 1;
    }
    const bool confirm = (input.wButton & kMenuConfirm) != 0;
    const bool cancel = (input.wButton & kMenuCancel) != 0;
    if (m_nStep == 2) {
        // No slot known yet: only the notice, which any button closes.
        const int x = EdSystem.MenuLeft(320, kTextNoSlot, 1, 0);
        if (confirm || cancel) {
            PlaySystemSe(confirm ? SystemSe::Confirm : SystemSe::Cancel);
            // Pops the level pushed by OnMenu, in both the notice and the choice.
            MenuCursor.Pop(1);
            m_nStep = 0;
            m_nState = kStateMenu;
            return;
        }
        PlainBackground();
        DrawMenu(EdSystem, x, 232, kTextNoSlot, 1, 0);
        return;
    }
    const int x = EdSystem.MenuLeft(320, kTextAutoSaveOn, 2, 1);
    MenuCursor.Move(input, x, 224, 0, 16, 1, 2);
    PlayCursorSe(input, 2, 0);
    if (confirm || cancel) {
        if (confirm) {
            PlaySystemSe(SystemSe::Confirm);
            if (MenuCursor.Current()->nRow == 0) {
                // Saved before the flag is set: the next save writes the flag.
                Progress.SaveSlot(Progress.m_nSlot);
                Progress.m_bAutoSave = 1;
            } else {
                Progress.m_bAutoSave = 0;
            }
        } else {
            // Cancel closes without touching the flag.
            PlaySystemSe(SystemSe::Cancel);
        }
        MenuCursor.Pop(1);
        m_nStep = 0;
        m_nState = kStateMenu;
        return;
    }
    PlainBackground();
    DrawMenu(EdSystem, x, 224, kTextAutoSaveOn, 2, 1);
    CursorHere();
}

void cMapMenuScene::OnBackToMap() {
    // Leaves at once with no confirmation; the world map is named as the next scene.
    m_nStep = 0;
    SceneMgr.m_nNextScene = SCENE_WORLDMAP;
    m_nState = kStateLeave;
}

void cMapMenuScene::OnBackToTitle() {
    const cInput& input = InputList[0];
    if (m_nStep == 0) {
        *MenuCursor.Current() = CursorState{};
        // Starts on "no", so a hasty confirm does not leave.
        MenuCursor.Current()->nRow = 1;  // "no" first
        m_nStep = 1;
    }
    const int x = EdSystem.MenuLeft(320, kTextToTitle, 2, 1);
    MenuCursor.Move(input, x, 224, 0, 16, 1, 2);
    PlayCursorSe(input, 2, 0);
    const bool confirm = (input.wButton & kMenuConfirm) != 0;
    const bool cancel = (input.wButton & kMenuCancel) != 0;
    // Confirm on row 0 leaves without popping.
    if (confirm && MenuCursor.Current()->nRow == 0) {
        // The title resets the cursor.
        PlaySystemSe(SystemSe::Confirm);
        m_nState = kStateLeave;
        SceneMgr.m_nNextScene = SCENE_TITLE;
        return;
    }
    // Confirm on "no" and cancel both return to the menu.
    if (confirm || cancel) {
        PlaySystemSe(confirm ? SystemSe::Confirm : SystemSe::Cancel);
        MenuCursor.Pop(1);
        m_nStep = 0;
        m_nState = kStateMenu;
        return;
    }
    PlainBackground();
    DrawMenu(EdSystem, x, 224, kTextToTitle, 2, 1);
    CursorHere();
}

void cMapMenuScene::Leave() {
    // Called each frame; nothing else happens until the fade-out finishes.
    if (!cMenuSceneBase::FadeOutStep()) return;
    cMenuSceneBase::HandOver(SCENE_MAPMENU);
    // A kept scene enters again when it is shown next.
    m_nState = -1;
}
