#include "platform/audio/vox.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/ogg_stream.h"
#include "platform/audio/rate_converter.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"

namespace plat {

struct VoxLibrary {};

namespace {

// The whole file, or false when it is missing, unreadable or too large.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& bytes) {
    std::FILE* f = FileOpen(path, "rb");
    if (!f) return false;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = ok && size >= 0 && static_cast<std::uint64_t>(size) <= kMaxOggFileBytes &&
         std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    std::fclose(f);
    return ok;
}

class VoxPlayer final : public IVox, public AudioSource, private RateInput {
public:
    VoxPlayer() { AddAudioSource(this); }

    bool Load(const char* path) override {
        Clear();
        if (!path || !*path) return false;
        std::vector<std::uint8_t> image;
        if (!ReadWholeFile(path, image)) return false;
        // Opened (it decodes the headers) and given its converter outside the lock, then
        // handed to the mixer.
        auto stream = std::make_unique<OggStream>();
        if (!stream->Open(std::move(image))) return false;
        auto converter = std::make_unique<RateConverter>(stream->Channels() > 1 ? 2 : 1,
                                                         static_cast<RateInput*>(this));
        if (!converter->Valid())
            std::fprintf(stderr,
                         "kestrune4: sound: no rate converter for %s (%s): what of it is not at "
                         "%u Hz stays silent\n",
                         path, converter->Failure(), static_cast<unsigned>(kMixRate));
        std::lock_guard lock(AudioMutex());
        stream_ = std::move(stream);
        converter_ = std::move(converter);
        return true;
    }
    void Play() override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        if (!stream_ || !stream_->Rewind()) return;
        loopsLeft_ = loops_;
        held_ = false;
        inRun_ = false;
        playing_ = true;
    }
    void Stop() override {
        std::lock_guard lock(AudioMutex());
        CatchUpAudioLocked();
        playing_ = false;
    }
    void Clear() override {
        std::unique_ptr<OggStream> old;
        std::unique_ptr<RateConverter> oldConverter;
        {
            std::lock_guard lock(AudioMutex());
            CatchUpAudioLocked();
            playing_ = false;
            old = std::move(stream_);
            oldConverter = std::move(converter_);
        }
    }
    void SetLoop(std::int32_t count) override {
        std::lock_guard lock(AudioMutex());
        loops_ = count < 0 ? 0 : count;
    }
    void Delete() override {
        RemoveAudioSource(this);
        delete this;
    }

    // The stream plays as runs of frames of one rate: at 44100 Hz frame by frame, at any other
    // rate through the converter, which plays out each run to its last frame before the next
    // run (a chained section of another rate) starts afresh at its own rate.
    void MixInto(std::int32_t* acc, std::size_t frames) override {
        std::size_t f = 0;
        int runs = 0;
        while (playing_ && f < frames) {
            // A run of a few frames above the mixer's rate may give no output frame at all: a
            // looping file of nothing else must not hold the mixer, so a block starts a bounded
            // number of runs and is silent for the rest.
            if (!inRun_ && ++runs > kMaxRunsPerBlock) return;
            if (!inRun_ && !StartRun()) {
                playing_ = false;
                return;
            }
            if (runRate_ == kMixRate) {
                while (f < frames && Hold() && heldRate_ == runRate_) {
                    acc[2 * f] += heldLeft_;
                    acc[2 * f + 1] += heldRight_;
                    held_ = false;
                    ++f;
                }
                if (f < frames) inRun_ = false;
                continue;
            }
            const std::size_t want = std::min(frames - f, kConvertBlock);
            const std::size_t n = converter_->Read(converted_, want);
            const bool stereo = converter_->Channels() == 2;
            for (std::size_t i = 0; i < n; ++i, ++f) {
                acc[2 * f] += converted_[stereo ? 2 * i : i];
                acc[2 * f + 1] += converted_[stereo ? 2 * i + 1 : i];
            }
            if (n < want) inRun_ = false;
        }
    }

private:
    static constexpr std::size_t kConvertBlock = 256;
    static constexpr int kMaxRunsPerBlock = 64;

    ~VoxPlayer() override = default;

    // A run begins with the held frame; false at the end of the tune.
    bool StartRun() {
        if (!Hold()) return false;
        runRate_ = static_cast<std::uint32_t>(heldRate_);
        if (runRate_ != kMixRate) {
            if (!converter_ || !converter_->Valid()) return false;
            converter_->Reset(runRate_);
        }
        inRun_ = true;
        return true;
    }

    // The next frame of the stream is held (read if it is not yet); false at the end of the
    // stream with no loop left.
    bool Hold() {
        if (held_) return true;
        held_ = Advance();
        if (held_) heldRate_ = stream_->FrameRate();
        return held_;
    }

    // The converter's input: the held frames while they belong to the run.
    std::size_t ReadFrames(float* dst, std::size_t frames) override {
        const bool stereo = converter_->Channels() == 2;
        std::size_t n = 0;
        while (n < frames && Hold() && static_cast<std::uint32_t>(heldRate_) == runRate_) {
            if (stereo) {
                dst[2 * n] = static_cast<float>(heldLeft_) / 32768.0f;
                dst[2 * n + 1] = static_cast<float>(heldRight_) / 32768.0f;
            } else {
                dst[n] = static_cast<float>(heldLeft_) / 32768.0f;
            }
            held_ = false;
            ++n;
        }
        return n;
    }

    // The next frame of the stream, going round at its end while loops are left.
    bool Advance() {
        if (stream_->NextFrame(heldLeft_, heldRight_)) return true;
        if (loopsLeft_ == 0) return false;
        if (loopsLeft_ != kVoxLoopEndless) --loopsLeft_;
        return stream_->Rewind() && stream_->NextFrame(heldLeft_, heldRight_);
    }

    std::unique_ptr<OggStream> stream_;
    std::unique_ptr<RateConverter> converter_;
    bool playing_ = false;
    std::int32_t loops_ = 0;
    std::int32_t loopsLeft_ = 0;
    bool inRun_ = false;
    std::uint32_t runRate_ = 0;
    bool held_ = false;  // a frame read from the stream and not yet played
    long heldRate_ = 0;
    std::int16_t heldLeft_ = 0;
    std::int16_t heldRight_ = 0;
    std::int16_t converted_[kConvertBlock * 2] = {};
};

IVox* CreateVox() {
    return new VoxPlayer;
}

}  // namespace

VoxLibrary* LoadVoxLibrary() {
    if (FailStep("ogg_init")) return nullptr;
    return new VoxLibrary;
}

VoxFactory GetVoxFactory(VoxLibrary* library) {
    return library ? CreateVox : nullptr;
}

void FreeVoxLibrary(VoxLibrary* library) {
    delete library;
}

}  // namespace plat
