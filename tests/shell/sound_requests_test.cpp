// Sound requests of a game thread in a crowd's frame: thousands of hits of one slot in one
// tick, several slots around music changes, then single sounds again. The mix the run writes
// (K4_AUDIO_OUT, on the null device and the virtual clock) is the mix of the old service, in
// which the window thread restarted the slot's next copy for each request one by one while
// the game thread waited; the error log keeps one line per sound request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/globals.h"
#include "base/log.h"
#include "base/window_requests.h"
#include "data/database/database.h"
#include "data/player/game_progress.h"
#include "gen/sample_sounds.h"
#include "platform/audio/audio_mixer.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/threads.h"
#include "platform/seams/seams.h"
#include "shell/main_window.h"
#include "shell/shell_globals.h"
#include "shell/startup.h"
#include "sound/bgm_manager.h"
#include "sound/sound_effects.h"
#include "stage/play/bgm_request.h"
#include "support/sound_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace soundtest;

// One step of the game thread: a sound (slot number), a stage music request, or time passing.
struct Step {
    enum Kind { Sound, Music, Wait } kind;
    int value;     // slot, music record, or milliseconds
    int loop = 0;  // music only
    int times = 1;
};

constexpr int kHit = static_cast<int>(SystemSe::Hit);
constexpr int kDefeated = static_cast<int>(SystemSe::CharaDefeated);
constexpr int kDataSound = kDataSeBase + 1;

// Ticks of one frame share one game time: the clock moves only between them.
const std::vector<Step>& Script() {
    static const std::vector<Step> script = {
        {Step::Sound, kHit, 0, 4000},  // two facing lines hurt each other
        {Step::Wait, 3},
        {Step::Sound, kHit, 0, 200},
        {Step::Music, 1, 1},
        {Step::Sound, kDefeated, 0, 300},  // a slot with two copies
        {Step::Sound, kDataSound, 0, 150},
        {Step::Music, 1, 1},  // the same tune asked again at the same moment
        {Step::Sound, kHit, 0, 50},
        {Step::Wait, 5},
        {Step::Music, 2, 0},
        {Step::Sound, kDataSound, 0, 3},
        {Step::Music, 1, 1},
        {Step::Sound, kDefeated, 0, 1},
        {Step::Wait, 7},
        {Step::Music, 0, 0},  // silence, then the hits go on without it
        {Step::Sound, kDefeated, 0, 10},
        {Step::Wait, 20},
        {Step::Sound, kHit},
        {Step::Music, 2, 1},
        {Step::Wait, 40},
    };
    return script;
}

// The service before: each request crossed to the window thread, which restarted the slot's
// next copy (stop, rewind, play) and answered, while the game thread waited.
void OneByOneOnTheWindowThread(std::int32_t slot) {
    plat::RunOnWindowThread(
        [slot]() -> plat::LRESULT {
            ErrorLog("PlaySE %d", static_cast<int>(slot));
            DSSOUNDDATA& s = DSSoundData[slot];
            plat::IDirectSoundBuffer* buffer = s.lpBuffers[s.nNext];
            buffer->Stop();
            buffer->SetCurrentPosition(0);
            buffer->Play(0, 0, 0);
            s.nNext = (s.nNext + 1) % s.nCount;
            return 0;
        },
        0);
}

bool oneByOne = false;

unsigned GameThread(void*) {
    for (const Step& step : Script()) {
        for (int i = 0; i < step.times; ++i) {
            switch (step.kind) {
                case Step::Sound:
                    if (step.value >= kDataSeBase)
                        PlayDataSe(static_cast<std::int16_t>(step.value - kDataSeBase));
                    else
                        PlaySystemSe(static_cast<SystemSe>(step.value));
                    break;
                case Step::Music:
                    if (oneByOne) {
                        // Every request sent, repeats included.
                        Progress.m_bBgmLoop = step.loop;
                        plat::SendMessage(hWndMain, WM_USER_PLAYBGM, kBgmStageMusic, step.value);
                    } else {
                        RequestBgm(step.value, step.loop);
                    }
                    break;
                case Step::Wait:
                    plat::Sleep(static_cast<std::uint32_t>(step.value));
                    break;
            }
        }
    }
    plat::PostMessage(hWndMain, plat::WM_QUIT, 0, 0);
    return 0;
}

struct Heard {
    std::string wav;
    std::string errorLog;
};

size_t Count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
}

// The whole run: the window, three slots of different sounds (one with two copies), two Ogg
// tunes, the game thread's script served by this thread's message loop.
Heard PlayScript(bool byOldService) {
    TempDir dir;
    plat::Seams seams;
    seams.headless = true;
    seams.virtualClock = true;
    seams.audioOutPath = dir.path + "/mix.wav";
    plat::SetSeams(seams);
    plat::UseVirtualClock(0x10000);
    ResetShellGlobals();
    OpenReportLog("Report.txt");
    SetErrorLog(1, "Error.txt");
    hWndMain = plat::CreateWindow(MainWndProc);
    plat::SetMainWindow(hWndMain);
    bInitDone = 1;

    WriteBytes("hit.wav", gen::SystemSoundBytes(kHit));
    WriteBytes("defeated.wav", gen::SystemSoundBytes(kDefeated));
    WriteBytes("data.wav", gen::JumpSoundBytes());
    WriteBytes("one.ogg", gen::OggTuneBytes(22050, 0.2));
    WriteBytes("two.ogg", gen::OggTuneBytes(44100, 0.1));
    EXPECT_TRUE(DS_Init(hWndMain, 22050, 8, 1));
    DSSoundData.resize(kDataSound + 1);
    SoundFileList.resize(kDataSound + 1);
    const std::pair<int, const char*> files[] = {
        {kHit, "hit.wav"}, {kDefeated, "defeated.wav"}, {kDataSound, "data.wav"}};
    for (const auto& [slot, file] : files) {
        std::snprintf(SoundFileList[slot].szFileName, 260, "%s", file);
        SoundFileList[slot].nCopies = slot == kDefeated ? 2 : 1;
    }
    DS_LoadSoundEffects(DSSoundData, SoundFileList, 0);
    EdDatabase.vecBgm.resize(3);
    EdDatabase.vecBgm[1].strFile = "one.ogg";
    EdDatabase.vecBgm[2].strFile = "two.ogg";
    FakeMidi midi;
    Bgm.SetMidiEngine(&midi);
    EXPECT_EQ(Bgm.Init(kBgmPlayerCount, BgmOggNames, BgmMidiNames, kBgmSlotCount), 1);

    oneByOne = byOldService;
    ServeSoundRequestHook = byOldService ? OneByOneOnTheWindowThread : ServeSoundRequest;
    std::uint32_t id = 0;
    plat::HANDLE game = plat::BeginThread(GameThread, nullptr, &id);
    EXPECT_TRUE(game);
    plat::MSG m;
    while (plat::GetMessage(&m)) plat::DispatchMessage(&m);
    EXPECT_EQ(plat::WaitForSingleObject(game, 10000), plat::WAIT_OBJECT_0);
    plat::CloseHandle(game);

    Bgm.UnInit();
    Bgm.SetMidiEngine(nullptr);
    DS_UnInit();  // the last release closes the output and finishes the file
    plat::DestroyWindow(hWndMain);
    while (plat::PeekMessage(&m, nullptr, true)) {
        // the quit that the window's end posts
    }
    ResetShellGlobals();
    plat::SetSeams(plat::Seams{});
    plat::UseRealClock();
    return Heard{ReadText(dir.path + "/mix.wav"), ReadText("Error.txt")};
}

TEST(SoundRequests, ACrowdsHitsAndMusicSoundAsTheOneByOneServiceDid) {
    const Heard now = PlayScript(false);
    const Heard before = PlayScript(true);
    // 75 ms of game time at 44100 Hz, 4 bytes a frame, after the 44-byte header.
    ASSERT_EQ(now.wav.size(), 44u + 75u * 441u / 10u * 4u);
    ASSERT_EQ(before.wav.size(), now.wav.size());
    // Something sounded: the hits from the first frame on, and the tunes.
    EXPECT_NE(now.wav.find_first_not_of('\0', 44), std::string::npos);
    EXPECT_TRUE(now.wav == before.wav) << "the mix differs from the one-by-one service's";

    // Every sound request is a line of the error log, as before.
    for (const int slot : {kHit, kDefeated, kDataSound}) {
        const std::string line = "PlaySE " + std::to_string(slot) + "\r\n";
        EXPECT_EQ(Count(now.errorLog, line), Count(before.errorLog, line)) << line;
    }
    EXPECT_EQ(Count(now.errorLog, "PlaySE " + std::to_string(kHit) + "\r\n"), 4251u);
    // The repeated tune at one moment was not asked for again; the others were, in order.
    EXPECT_EQ(Count(before.errorLog, "PlayBGM 4 1\r\n"), 3u);
    EXPECT_EQ(Count(now.errorLog, "PlayBGM 4 1\r\n"), 2u);
    const auto musicLines = [](const std::string& log) {
        std::string lines;
        for (size_t at = log.find("PlayBGM"); at != std::string::npos;
             at = log.find("PlayBGM", at + 1))
            lines += log.substr(at, log.find('\n', at) - at + 1);
        return lines;
    };
    EXPECT_EQ(musicLines(now.errorLog),
              "PlayBGM 4 1\r\nPlayBGM 4 2\r\nPlayBGM 4 1\r\nPlayBGM 4 0\r\nPlayBGM 4 2\r\n");
}

}  // namespace
