/*
 * Owns the single mixer state behind one lock and drives it two ways. On the SDL device, the
 * callback pulls blocks on the audio thread. On the null device, CatchUpAudioLocked mixes the
 * frames that the elapsed time calls for, and it runs from the clock hook and from every call that
 * reads or changes the mix. Both paths go through MixBlockLocked, which sums the sources,
 * saturates the sums, counts the frames and appends them to the WAV file. OpenAudio and CloseAudio
 * choose or drop the device, install or remove the clock hook, and start or stop SDL outside the
 * lock.
 */
#include "platform/audio/audio_mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/audio/wav_writer.h"
#include "platform/os/clock.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

// The most frames mixed in one pass; a longer catch-up takes several.
constexpr std::size_t kMaxBlock = 4096;

struct Mixer {
    std::mutex mutex;
    std::vector<AudioSource*> sources;
    AudioDevice device = AudioDevice::Closed;
    SDL_AudioDeviceID sdlDevice = 0;
    std::int64_t originMicros = 0;  // the clock when the null device opened
    std::uint64_t mixedFrames = 0;
    // Scratch for one block, interleaved, so at most 2 × 4096 samples each.
    std::vector<std::int32_t> acc;
    std::vector<std::int16_t> out;
    WavWriter wav;
    std::string description;  // which device opened, and why
    bool ended = false;       // EndAudioAtQuit: the null device mixes no more
};

Mixer& TheMixer() {
    static Mixer* mixer = new Mixer;  // never destroyed: the SDL thread may still call in
    return *mixer;
}

// Mixes `frames` (at most kMaxBlock) into m.out; the lock is held.
void MixBlockLocked(Mixer& m, std::size_t frames) {
    // Zeroed on every pass, because the sources add into it.
    m.acc.assign(frames * 2, 0);
    for (AudioSource* s : m.sources) s->MixInto(m.acc.data(), frames);
    m.out.resize(frames * 2);
    for (std::size_t i = 0; i < frames * 2; ++i) m.out[i] = SaturateSample(m.acc[i]);
    m.mixedFrames += frames;
    if (m.wav.IsOpen()) m.wav.Append(m.out.data(), frames);
}

void SdlCallback(void*, Uint8* stream, int len) {
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    // Four bytes per frame, two 16-bit channels as OpenSdlDevice requests: a 4096-byte request is
    // 1024 frames.
    std::size_t frames = static_cast<std::size_t>(len) / 4;
    auto* dst = reinterpret_cast<std::int16_t*>(stream);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kMaxBlock);
        MixBlockLocked(m, n);
        std::copy(m.out.begin(), m.out.end(), dst);
        dst += n * 2;
        frames -= n;
    }
}

bool OpenSdlDevice(Mixer& m, std::string* why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = SdlCallback;
    SDL_AudioSpec have{};
    // SDL converts to whatever the card wants.
    m.sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m.sdlDevice == 0) {
        *why = SDL_GetError();
        // Balances the SDL_InitSubSystem call above when the open fails.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// The clock's hook: the null device follows the game clock.
void OnClockMoved() {
    CatchUpAudio();
}

}  // namespace

std::int32_t VolumeToGain(std::int32_t v) {
    if (v <= -10000) return 0;
    if (v >= 0) return 65536;
    // Example: -2000 is -20 dB, and 65536 × 10^-1 = 6553.6 rounds to 6554.
    return static_cast<std::int32_t>(std::lround(65536.0 * std::pow(10.0, v / 2000.0)));
}

std::mutex& AudioMutex() {
    return TheMixer().mutex;
}

AudioDevice OpenAudio(std::string* what) {
    Mixer& m = TheMixer();
    std::string why;
    {
        std::lock_guard lock(m.mutex);
        // An open device returns as it is, keeping its counters, WAV file and description.
        if (m.device != AudioDevice::Closed) {
            if (what) *what = m.description;
            return m.device;
        }
        m.mixedFrames = 0;
        m.ended = false;
        const Seams& seams = GetSeams();
        // Cleared so that a non-zero errno after the open comes from it; 0 is reported as a short
        // write.
        errno = 0;
        if (!seams.audioOutPath.empty() && !m.wav.Open(seams.audioOutPath, kMixRate)) {
            why = "K4_AUDIO_OUT cannot be written: " + seams.audioOutPath + " (" +
                  (errno != 0 ? std::strerror(errno) : "short write") + ")";
            // The run goes on unheard by the test that asked: say so where it looks.
            std::fprintf(stderr, "%s\n", why.c_str());
        }
        if (seams.headless) {
            m.device = AudioDevice::Null;
            m.description = "null audio device (headless)";
        } else {
            std::string sdlWhy;
            if (OpenSdlDevice(m, &sdlWhy)) {
                m.device = AudioDevice::Sdl;
                m.description = "SDL audio device";
            } else {
                m.device = AudioDevice::Null;
                m.description = "null audio device (no sound device: " + sdlWhy + ")";
            }
        }
        // Time zero of the null device's mix, which counts the frames due from here.
        m.originMicros = QueryPerformanceCounter();
        if (!why.empty()) m.description += "; " + why;
        if (what) *what = m.description;
    }
    // CurrentAudioDevice takes the lock itself, and once unpaused SDL may call SdlCallback, which
    // also takes it, so these steps come after the block.
    if (CurrentAudioDevice() == AudioDevice::Sdl)
        SDL_PauseAudioDevice(m.sdlDevice, 0);
    else
        SetClockMovedHook(OnClockMoved);
    return CurrentAudioDevice();
}

void CloseAudio() {
    Mixer& m = TheMixer();
    SDL_AudioDeviceID sdl = 0;
    {
        std::lock_guard lock(m.mutex);
        if (m.device == AudioDevice::Closed) return;
        // The null device's last due frames reach the WAV file before the device is marked closed.
        CatchUpAudioLocked();
        sdl = m.sdlDevice;
        m.sdlDevice = 0;
        // Only a null device has the hook, since OpenAudio installs it for every device other than
        // SDL.
        if (m.device == AudioDevice::Null) SetClockMovedHook(nullptr);
        m.device = AudioDevice::Closed;
    }
    if (sdl != 0) {
        // Closing waits for a running callback, which takes the lock: outside it.
        SDL_CloseAudioDevice(sdl);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The WAV file closes only after SDL_CloseAudioDevice, which can still be running a callback
    // that appends to it.
    std::lock_guard lock(m.mutex);
    m.wav.Close();
}

AudioDevice CurrentAudioDevice() {
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    return m.device;
}

void CatchUpAudioLocked() {
    Mixer& m = TheMixer();
    // Once ended, later clock moves mix nothing, so the output stops at EndAudioAtQuit's moment.
    if (m.device != AudioDevice::Null || m.ended) return;
    const std::int64_t elapsed = QueryPerformanceCounter() - m.originMicros;
    if (elapsed <= 0) return;
    // Example: 500000 µs elapsed × 44100 / 1000000 gives 22050 frames due, mixed in blocks of at
    // most 4096.
    const std::uint64_t due = static_cast<std::uint64_t>(elapsed) * kMixRate / 1000000u;
    while (m.mixedFrames < due) {
        MixBlockLocked(
            m, static_cast<std::size_t>(std::min<std::uint64_t>(due - m.mixedFrames, kMaxBlock)));
    }
}

void CatchUpAudio() {
    std::lock_guard lock(TheMixer().mutex);
    CatchUpAudioLocked();
}

std::uint64_t MixedAudioFrames() {
    std::lock_guard lock(TheMixer().mutex);
    return TheMixer().mixedFrames;
}

std::uint64_t AudioMoment() {
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    if (m.device == AudioDevice::Closed || m.ended) return 0;
    CatchUpAudioLocked();
    // Counted from 1: 0 says that nothing mixes.
    return m.mixedFrames + 1;
}

void MixAudioFrames(std::int16_t* out, std::size_t frames) {
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    while (frames > 0) {
        // The frames mixed here also count in mixedFrames, so a later null-device catch-up treats
        // them as already mixed.
        const std::size_t n = std::min(frames, kMaxBlock);
        MixBlockLocked(m, n);
        std::copy(m.out.begin(), m.out.end(), out);
        out += n * 2;
        frames -= n;
    }
}

void AddAudioSource(AudioSource* source) {
    if (!source) return;
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    // A source added twice is still mixed only once per block.
    if (std::find(m.sources.begin(), m.sources.end(), source) == m.sources.end())
        m.sources.push_back(source);
}

void RemoveAudioSource(AudioSource* source) {
    Mixer& m = TheMixer();
    std::lock_guard lock(m.mutex);
    // Drops every entry of the source; a source that was never added changes nothing.
    m.sources.erase(std::remove(m.sources.begin(), m.sources.end(), source), m.sources.end());
}

void EndAudioAtQuit() {
    std::lock_guard lock(TheMixer().mutex);
    // Mixes up to now before setting the flag, so the mix and the WAV file end at this moment.
    CatchUpAudioLocked();
    TheMixer().ended = true;
}

}  // namespace plat
