#include "platform/audio/dsound.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/rate_converter.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

std::atomic<int> liveBuffers{0};

bool SupportedFormat(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1 &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// The samples a buffer and its duplicates share.
struct SampleData {
    WAVEFORMATEX format;
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;
};

class SoundBuffer final : public IDirectSoundBuffer, public AudioSource, private RateInput {
public:
    SoundBuffer(std::shared_ptr<SampleData> data, DWORD flags)
        : data_(std::move(data)), flags_(flags) {
        ++liveBuffers;
        UpdateGains();
        AddAudioSource(this);
    }
    ~SoundBuffer() override {
        RemoveAudioSource(this);
        --liveBuffers;
    }
    // A duplicate: the same samples, its own state at the original's settings.
    SoundBuffer(std::shared_ptr<SampleData> data, DWORD flags, LONG volume, LONG pan,
                DWORD frequency)
        : data_(std::move(data)), flags_(flags), volume_(volume), pan_(pan), frequency_(frequency) {
        ++liveBuffers;
        UpdateGains();
        AddAudioSource(this);
    }

    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        // A voice that starts converts afresh from its position; one already playing goes on.
        if (!playing_) restart_ = true;
        playing_ = true;
        looping_ = (flags & DSBPLAY_LOOPING) != 0;
        PrepareConverter();
        return DS_OK;
    }
    HRESULT Stop() override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        playing_ = false;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(DWORD bytes) override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        const std::uint32_t frame = bytes / data_->format.nBlockAlign;
        if (frame >= data_->frames) return DSERR_INVALIDPARAM;
        frame_ = frame;
        fraction_ = 0;
        restart_ = true;
        return DS_OK;
    }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        const DWORD bytes = frame_ * data_->format.nBlockAlign;
        if (play) *play = bytes;
        if (write) *write = bytes;
        return DS_OK;
    }
    HRESULT SetVolume(LONG volume) override {
        if ((flags_ & DSBCAPS_CTRLVOLUME) == 0) return DSERR_INVALIDCALL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        volume_ = volume;
        UpdateGains();
        return DS_OK;
    }
    HRESULT GetVolume(LONG* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        *volume = volume_;
        return DS_OK;
    }
    HRESULT SetPan(LONG pan) override {
        if ((flags_ & DSBCAPS_CTRLPAN) == 0) return DSERR_INVALIDCALL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        pan_ = pan;
        UpdateGains();
        return DS_OK;
    }
    HRESULT GetPan(LONG* pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        *pan = pan_;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD frequency) override {
        if ((flags_ & DSBCAPS_CTRLFREQUENCY) == 0) return DSERR_INVALIDCALL;
        // 0 goes back to the format's rate.
        if (frequency != 0 && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        const std::uint32_t before = Rate();
        frequency_ = frequency;
        const std::uint32_t after = Rate();
        // Converting on: the new rate from the next frame, the filter's history kept. Into
        // conversion from a straight copy: afresh from the position.
        if (after != kMixRate && before != kMixRate && converter_ && !restart_)
            converter_->SetSourceRate(after);
        else if (after != before)
            restart_ = true;
        PrepareConverter();
        return DS_OK;
    }
    HRESULT GetFrequency(DWORD* frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        *frequency = Rate();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        *status =
            (playing_ ? DSBSTATUS_PLAYING : 0) | (playing_ && looping_ ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX*) override { return DSERR_INVALIDCALL; }
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                 DWORD* bytes2, DWORD flags) override {
        if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
        const DWORD size = static_cast<DWORD>(data_->bytes.size());
        if (flags & DSBLOCK_ENTIREBUFFER) {
            offset = 0;
            bytes = size;
        }
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // A range past the end wraps to the start, as in a ring.
        const DWORD first = std::min(bytes, size - offset);
        *part1 = data_->bytes.data() + offset;
        *bytes1 = first;
        if (part2) *part2 = first < bytes ? data_->bytes.data() : nullptr;
        if (bytes2) *bytes2 = bytes - first;
        return DS_OK;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DS_OK; }

    // Under the mixer's lock.
    void MixInto(std::int32_t* acc, std::size_t frames) override {
        if (!playing_) return;
        if (data_->frames == 0) {
            playing_ = false;
            return;
        }
        const std::uint32_t rate = Rate();
        if (rate == kMixRate) {
            MixStraight(acc, frames);
            return;
        }
        if (!converter_ || !converter_->Valid()) {
            playing_ = false;
            return;
        }
        if (restart_) {
            feedFrame_ = frame_;
            converter_->Reset(rate);
            restart_ = false;
        }
        const bool stereo = data_->format.nChannels == 2;
        std::size_t f = 0;
        while (f < frames) {
            const std::size_t n = converter_->Read(converted_, std::min(frames - f, kConvertBlock));
            for (std::size_t i = 0; i < n; ++i, ++f) {
                // The position says when the voice ends; the converter only what it sounds like.
                if (!AtFrame()) return;
                const std::int32_t left = stereo ? converted_[2 * i] : converted_[i];
                const std::int32_t right = stereo ? converted_[2 * i + 1] : left;
                acc[2 * f] += (left * gainLeft_) >> 16;
                acc[2 * f + 1] += (right * gainRight_) >> 16;
                Step(rate);
            }
            if (n == 0) break;  // never: the input never ends (silence after a last frame)
        }
    }

private:
    static constexpr std::size_t kConvertBlock = 256;

    std::uint32_t Rate() const {
        return frequency_ != 0 ? frequency_ : data_->format.nSamplesPerSec;
    }

    void Finish() {
        playing_ = false;
        frame_ = 0;
        fraction_ = 0;
    }

    // The position is within the data (gone round when the voice loops); false when the voice
    // has ended there.
    bool AtFrame() {
        if (frame_ < data_->frames) return true;
        if (!looping_) {
            Finish();
            return false;
        }
        frame_ %= data_->frames;
        return true;
    }

    // One output frame on: `rate` / 44100 source frames, exactly.
    void Step(std::uint32_t rate) {
        fraction_ += rate;
        while (fraction_ >= static_cast<std::uint32_t>(kMixRate)) {
            fraction_ -= kMixRate;
            ++frame_;
        }
    }

    // The frame at a position as 16-bit left and right.
    void FrameAt(std::uint32_t i, std::int32_t& left, std::int32_t& right) const {
        const SampleData& d = *data_;
        const std::uint8_t* p = d.bytes.data() + std::size_t{i} * d.format.nBlockAlign;
        if (d.format.wBitsPerSample == 8) {
            left = (static_cast<std::int32_t>(p[0]) - 128) * 256;
            right = d.format.nChannels == 2 ? (static_cast<std::int32_t>(p[1]) - 128) * 256 : left;
        } else {
            left = static_cast<std::int16_t>(p[0] | (p[1] << 8));
            right = d.format.nChannels == 2 ? static_cast<std::int16_t>(p[2] | (p[3] << 8)) : left;
        }
    }

    // At the mixer's own rate each output frame is the frame under the position, sample for
    // sample.
    void MixStraight(std::int32_t* acc, std::size_t frames) {
        for (std::size_t f = 0; f < frames; ++f) {
            if (!AtFrame()) return;
            std::int32_t left;
            std::int32_t right;
            FrameAt(frame_, left, right);
            acc[2 * f] += (left * gainLeft_) >> 16;
            acc[2 * f + 1] += (right * gainRight_) >> 16;
            ++frame_;
        }
    }

    // The converter's input: the frames from the feed position on, round to the start while
    // the voice loops, silence after the last frame otherwise (the position ends the voice).
    std::size_t ReadFrames(float* dst, std::size_t frames) override {
        const SampleData& d = *data_;
        const std::size_t channels = d.format.nChannels == 2 ? 2 : 1;
        for (std::size_t n = 0; n < frames; ++n) {
            if (feedFrame_ >= d.frames && looping_) feedFrame_ = 0;
            std::int32_t left = 0;
            std::int32_t right = 0;
            if (feedFrame_ < d.frames) FrameAt(feedFrame_++, left, right);
            dst[n * channels] = static_cast<float>(left) / 32768.0f;
            if (channels == 2) dst[n * channels + 1] = static_cast<float>(right) / 32768.0f;
        }
        return frames;
    }

    // A voice that plays at another rate than the mixer's has a converter, made the first time
    // (under the mixer's lock, on the caller's thread, so the mixer never allocates).
    void PrepareConverter() {
        if (converter_ || Rate() == kMixRate) return;
        converter_ =
            std::make_unique<RateConverter>(data_->format.nChannels, static_cast<RateInput*>(this));
        restart_ = true;
        // The voice stays silent at this rate: said once, when it is found.
        if (!converter_->Valid())
            std::fprintf(stderr,
                         "kestrune4: sound: no rate converter for an effect at %u Hz (%s): it "
                         "stays silent\n",
                         static_cast<unsigned>(Rate()), converter_->Failure());
    }

    void UpdateGains() {
        // A pan to the right lowers the left side by its amount, and the other way round.
        gainLeft_ = VolumeToGain(volume_ - std::max<LONG>(pan_, 0));
        gainRight_ = VolumeToGain(volume_ + std::min<LONG>(pan_, 0));
    }

    std::shared_ptr<SampleData> data_;
    DWORD flags_;
    LONG volume_ = 0;
    LONG pan_ = 0;
    DWORD frequency_ = 0;  // 0: the format's rate
    bool playing_ = false;
    bool looping_ = false;
    // The position: a frame and 44100ths of a frame beyond it.
    std::uint32_t frame_ = 0;
    std::uint32_t fraction_ = 0;
    std::unique_ptr<RateConverter> converter_;
    bool restart_ = true;          // the converter starts afresh at the position
    std::uint32_t feedFrame_ = 0;  // the next frame the converter reads
    std::int16_t converted_[kConvertBlock * 2] = {};
    std::int32_t gainLeft_ = 65536;
    std::int32_t gainRight_ = 65536;

    friend class SoundObject;
};

// The primary buffer: its format is kept and plays no part.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    HRESULT Play(DWORD, DWORD, DWORD) override { return DS_OK; }
    HRESULT Stop() override { return DS_OK; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        if (play) *play = 0;
        if (write) *write = 0;
        return DS_OK;
    }
    HRESULT SetVolume(LONG v) override {
        if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        volume_ = v;
        return DS_OK;
    }
    HRESULT GetVolume(LONG* v) override {
        if (!v) return DSERR_INVALIDPARAM;
        *v = volume_;
        return DS_OK;
    }
    HRESULT SetPan(LONG p) override {
        if (p < DSBPAN_LEFT || p > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        pan_ = p;
        return DS_OK;
    }
    HRESULT GetPan(LONG* p) override {
        if (!p) return DSERR_INVALIDPARAM;
        *p = pan_;
        return DS_OK;
    }
    HRESULT SetFrequency(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetFrequency(DWORD* f) override {
        if (!f) return DSERR_INVALIDPARAM;
        *f = format_.nSamplesPerSec;
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* s) override {
        if (!s) return DSERR_INVALIDPARAM;
        *s = 0;
        return DS_OK;
    }
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        format_ = *format;
        return DS_OK;
    }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override {
        return DSERR_INVALIDCALL;
    }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }

private:
    WAVEFORMATEX format_{WAVE_FORMAT_PCM, 2, 22050, 88200, 4, 16, 0};
    LONG volume_ = 0;
    LONG pan_ = 0;
};

class SoundObject final : public IDirectSound {
public:
    SoundObject() { OpenAudio(); }
    ~SoundObject() override { CloseAudio(); }

    HRESULT SetCooperativeLevel(HWND, DWORD) override {
        return FailStep("dsound_cooperative_level") ? DSERR_GENERIC : DS_OK;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void*) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (!desc) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (FailStep("dsound_primary_buffer")) return DSERR_GENERIC;
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            *out = new PrimaryBuffer;
            return DS_OK;
        }
        if (!desc->lpwfxFormat || !SupportedFormat(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
        const WAVEFORMATEX& f = *desc->lpwfxFormat;
        if (desc->dwBufferBytes < f.nBlockAlign || desc->dwBufferBytes > kMaxSoundBufferBytes)
            return DSERR_INVALIDPARAM;
        auto data = std::make_shared<SampleData>();
        data->format = f;
        // The frames are the whole blocks; a partial last block is kept but never played.
        data->bytes.assign(desc->dwBufferBytes, f.wBitsPerSample == 8 ? 0x80 : 0);
        data->frames = desc->dwBufferBytes / f.nBlockAlign;
        *out = new SoundBuffer(std::move(data), desc->dwFlags);
        return DS_OK;
    }
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** out) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        auto* source = dynamic_cast<SoundBuffer*>(original);
        if (!source) return DSERR_INVALIDCALL;
        std::shared_ptr<SampleData> data;
        LONG volume;
        LONG pan;
        DWORD frequency;
        {
            std::lock_guard lock(AudioMutex());
            data = source->data_;
            volume = source->volume_;
            pan = source->pan_;
            frequency = source->frequency_;
        }
        *out = new SoundBuffer(std::move(data), source->flags_, volume, pan, frequency);
        return DS_OK;
    }
};

}  // namespace

HRESULT DirectSoundCreate(const void*, IDirectSound** out, void*) {
    if (!out) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (FailStep("dsound_create")) return DSERR_GENERIC;
    *out = new SoundObject;
    return DS_OK;
}

int LiveSoundBuffers() {
    return liveBuffers;
}

}  // namespace plat
