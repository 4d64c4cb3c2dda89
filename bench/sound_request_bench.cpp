// What a sound request costs the thread that asks, as a crowd's hits make thousands a frame:
// on the null device and the virtual clock, as the headless player runs.
//   hit_at_one_moment      PlaySystemSe of a slot already restarted at this moment (every hit
//                          of a frame but the first)
//   restart_and_mix_frame  a request that restarts its slot, with the one-frame mix after it
//                          that moves the moment on; mix_frame alone is that mix
//   sent_to_window_thread  the reference: the request sent to a window thread that serves it
//                          and answers, the service every request had before
// Run: scripts/bench (or build/sound_request_bench).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/globals.h"
#include "base/window_requests.h"
#include "gen/sample_sounds.h"
#include "platform/audio/audio_mixer.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/seams/seams.h"
#include "shell/main_window.h"
#include "shell/shell_globals.h"
#include "sound/sound_effects.h"

namespace {

constexpr int kHitSlot = static_cast<int>(SystemSe::Hit);

// The sound object with one slot of the hit sound, on the null device and virtual clock.
class HitSound {
public:
    HitSound() {
        plat::Seams seams;
        seams.headless = true;
        seams.virtualClock = true;
        plat::SetSeams(seams);
        plat::UseVirtualClock(0x10000);
        ResetShellGlobals();
        file_ = (std::filesystem::temp_directory_path() / "k4-sound-request-bench.wav").string();
        const std::vector<std::uint8_t> bytes = gen::SystemSoundBytes(kHitSlot);
        std::ofstream(file_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        DS_Init(nullptr, 22050, 8, 1);
        DSSoundData.resize(kHitSlot + 1);
        SoundFileList.resize(kHitSlot + 1);
        std::snprintf(SoundFileList[kHitSlot].szFileName, 260, "%s", file_.c_str());
        SoundFileList[kHitSlot].nCopies = 1;
        DS_LoadSoundEffects(DSSoundData, SoundFileList, 0);
        ServeSoundRequestHook = ServeSoundRequest;
    }
    ~HitSound() {
        ResetShellGlobals();
        DS_UnInit();
        std::filesystem::remove(file_);
        plat::SetSeams(plat::Seams{});
        plat::UseRealClock();
    }

private:
    std::string file_;
};

void hit_at_one_moment(benchmark::State& state) {
    HitSound sound;
    for (auto _ : state) PlaySystemSe(SystemSe::Hit);
}
BENCHMARK(hit_at_one_moment);

void mix_frame(benchmark::State& state) {
    HitSound sound;
    std::int16_t out[2];
    for (auto _ : state) plat::MixAudioFrames(out, 1);
}
BENCHMARK(mix_frame);

void restart_and_mix_frame(benchmark::State& state) {
    HitSound sound;
    std::int16_t out[2];
    for (auto _ : state) {
        PlaySystemSe(SystemSe::Hit);
        plat::MixAudioFrames(out, 1);
    }
}
BENCHMARK(restart_and_mix_frame);

void sent_to_window_thread(benchmark::State& state) {
    HitSound sound;
    ServeSoundRequestHook = nullptr;
    std::atomic<plat::HWND> window{nullptr};
    std::thread windowThread([&] {
        window = plat::CreateWindow(MainWndProc);
        plat::MSG m;
        while (plat::GetMessage(&m)) plat::DispatchMessage(&m);
    });
    while (!window) std::this_thread::yield();
    hWndMain = window;
    for (auto _ : state) PlaySystemSe(SystemSe::Hit);
    plat::PostMessage(window, plat::WM_QUIT, 0, 0);
    windowThread.join();
}
BENCHMARK(sent_to_window_thread);

}  // namespace

BENCHMARK_MAIN();
