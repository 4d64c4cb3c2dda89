// The requests that the game thread (and the pause and ranking threads) send to the main
// window, so that dialogs, sound, music and the display reset happen on the window thread.
// Every request is sent, so the sender waits until it has been served; only a sound request
// is served on the thread that makes it once the shell has set ServeSoundRequestHook, as a
// crowd's hits make thousands a frame and a sound buffer may be played from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/os/messages.h"

inline constexpr std::uint32_t WM_USER_NAMEENTRY = plat::WM_USER + 1;
inline constexpr std::uint32_t WM_USER_LOADSTAGE = plat::WM_USER + 2;
inline constexpr std::uint32_t WM_USER_LOADREPLAY = plat::WM_USER + 3;
inline constexpr std::uint32_t WM_USER_SAVEREPLAY = plat::WM_USER + 4;
inline constexpr std::uint32_t WM_USER_PLAYSE = plat::WM_USER + 5;
inline constexpr std::uint32_t WM_USER_PLAYBGM = plat::WM_USER + 6;
inline constexpr std::uint32_t WM_USER_RESTORE = plat::WM_USER + 100;
inline constexpr std::uint32_t WM_USER_STAGELOADED = plat::WM_USER + 0x100;  // stage load ended

// wParam of WM_USER_PLAYBGM that plays a music record of the stage (lParam) instead of a
// scene's music (wParam 0 to 3).
inline constexpr plat::WPARAM kBgmStageMusic = 4;

// The number of the first sound of the project's sound table: the seventeen system sounds
// come first.
inline constexpr int kDataSeBase = 16;

// The system sounds, the first seventeen slots of the sound table, by what plays them.
enum class SystemSe : std::int32_t {
    Cursor = 0,         // a menu cursor moves (played on the calling thread, PlayCursorSe)
    Confirm = 1,        // confirm in every menu; a button ends a wait that is no message
    Cancel = 2,         // cancel in every menu
    Refusal = 3,        // an empty slot, a stage file that cannot be loaded, a refused save
    Pause = 4,          // the pause menu opens; the world map opens its menu
    Saved = 5,          // the progress was saved to a slot
    TableSwitch = 6,    // a ranking table switched or the ranking display toggled
    Hit = 7,            // an actor is hit and survives
    HeroLost = 8,       // the hero dies, also when the time runs out
    CharaDefeated = 9,  // a computer-operated character is defeated
    JumpPad = 10,       // a jump block throws a character up
    MessageOpen = 11,   // a message window opens through the message command
    MessageEnd = 12,    // a button closes a message wait
    TimeWarning = 13,   // once a second while the time left is at the warning time or below
    StageClear = 14,    // the stage ends
    ExtraLife = 15,     // an extra life at the stage end
    RankingEntry = 16,  // a result enters the ranking
};

// The system sound, played before this returns.
void PlaySystemSe(SystemSe se);
// Sound n of the project's sound table; nothing for 0.
void PlayDataSe(std::int16_t n);

// Sends WM_USER_PLAYBGM (which: a scene's music 0 to 3 or kBgmStageMusic with the record).
// `loop` is the loop setting the window thread will read for it. A request equal to the last
// one sent, before anything more was mixed, would restart the tune at the moment it was
// restarted already: it is not sent again, so a music command that a crowd's characters all
// run in one tick costs one request.
void RequestMusic(plat::WPARAM which, plat::LPARAM record, std::int32_t loop);
// The last music request sent and the mix moment before it (plat::AudioMoment).
struct LastMusicRequest {
    std::uint64_t moment = 0;
    plat::WPARAM which = 0;
    plat::LPARAM record = 0;
    std::int32_t loop = 0;
    bool operator==(const LastMusicRequest&) const = default;
};
extern LastMusicRequest lastMusicRequest;

// Serves a sound request (the slot number) on the calling thread, as the window procedure
// would serve WM_USER_PLAYSE. Set by the shell once the sound effects exist; while it is
// null, the request is sent to the main window.
using SoundRequestServer = void (*)(std::int32_t slot);
extern SoundRequestServer ServeSoundRequestHook;

// Completion flags of the dialog requests. The sender clears the flag, sends the request
// and polls with 1-ms sleeps until the window thread has set it to 1.
extern std::atomic<std::int32_t> bNameEntryDone;    // WM_USER_NAMEENTRY has finished
extern std::atomic<std::int32_t> bFileDialogDone;   // a LOADSTAGE, LOADREPLAY or SAVEREPLAY has finished
extern std::atomic<std::int32_t> bFileDialogResult; // 1: the last file request chose a file
