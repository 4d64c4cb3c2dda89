/*
 * Converts 16-bit frames to the mixer rate through libsamplerate's callback interface: Read asks
 * the library for output chunk by chunk, and the library calls Pull, which forwards to Fill to
 * take input from the RateInput. UseRate splits a source rate into a whole repeat count and a
 * library ratio, and Fill feeds each source frame that many times, so slow sources stay within the
 * library's ratio limit. Reset and SetSourceRate both go through UseRate; only Reset also clears
 * the library's history and pending repeats.
 */
#include "platform/audio/rate_converter.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

// Frames handed to the library per pull, and asked of it per call.
constexpr std::size_t kInChunk = 256;
constexpr std::size_t kOutChunk = 512;
// The library's largest ratio of output to input rate.
constexpr std::uint32_t kMaxRatio = 256;

std::int16_t ToSample(float v) {
    // Scaling by 32768 maps 1.0 to 32768, which the next line saturates to 32767.
    const long s = std::lrint(static_cast<double>(v) * 32768.0);
    return static_cast<std::int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

}  // namespace

RateConverter::RateConverter(int channels, RateInput* input)
    : input_(input), channels_(channels == 2 ? 2 : 1) {
    if (FailStep("rate_converter")) {
        failure_ = "K4_FAIL rate_converter";
    } else {
        int error = 0;
        state_ = src_callback_new(&RateConverter::Pull, SRC_SINC_FASTEST, channels_, &error, this);
        const char* why = state_ ? nullptr : src_strerror(error);
        if (!state_) failure_ = why ? why : "the resampling library failed";
    }
    // The buffers are sized even when the state failed, though Read then never uses them.
    inBuffer_.resize(kInChunk * static_cast<std::size_t>(channels_));
    outBuffer_.resize(kOutChunk * static_cast<std::size_t>(channels_));
}

RateConverter::~RateConverter() {
    if (state_) src_delete(state_);
}

void RateConverter::UseRate(std::uint32_t sourceRate) {
    const std::uint64_t rate =
        std::clamp<std::uint64_t>(sourceRate, 1, std::uint64_t{kMixRate} * kMaxRatio);
    // The repeat count is the ceiling of 44100 / (256 × rate), which keeps the library's ratio at
    // most 256: 100 Hz gives 2 copies and ratio 220.5, 1 Hz gives 173 copies and ratio about
    // 254.9, and 44100 Hz gives 1 copy and ratio 1.
    repeat_ = static_cast<std::uint32_t>((kMixRate + kMaxRatio * rate - 1) / (kMaxRatio * rate));
    ratio_ = static_cast<double>(kMixRate) / (static_cast<double>(rate) * repeat_);
}

void RateConverter::Reset(std::uint32_t sourceRate) {
    if (!state_) return;
    src_reset(state_);
    // Pending copies of a frame held from before are dropped, so the next output starts at the
    // next input frame.
    repeatLeft_ = 0;
    UseRate(sourceRate);
    src_set_ratio(state_, ratio_);
}

void RateConverter::SetSourceRate(std::uint32_t sourceRate) {
    if (!state_) return;
    UseRate(sourceRate);
    // A step, not the library's ramp across the next call's output.
    src_set_ratio(state_, ratio_);
}

long RateConverter::Pull(void* self, float** data) {
    return static_cast<RateConverter*>(self)->Fill(data);
}

long RateConverter::Fill(float** data) {
    *data = inBuffer_.data();
    // At repeat 1 the input is read straight into the buffer the library reads.
    if (repeat_ == 1) return static_cast<long>(input_->ReadFrames(inBuffer_.data(), kInChunk));
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t n = 0;
    while (n < kInChunk) {
        // repeatLeft_ carries a frame's remaining copies across calls, so those copies may span
        // two chunks.
        if (repeatLeft_ == 0) {
            // The end of the input cuts the chunk short; a chunk of 0 tells the library the input
            // is over.
            if (input_->ReadFrames(held_, 1) == 0) break;
            repeatLeft_ = repeat_;
        }
        const std::size_t copies = std::min<std::size_t>(repeatLeft_, kInChunk - n);
        for (std::size_t i = 0; i < copies; ++i, ++n)
            std::copy(held_, held_ + channels, inBuffer_.data() + n * channels);
        repeatLeft_ -= static_cast<std::uint32_t>(copies);
    }
    return static_cast<long>(n);
}

std::size_t RateConverter::Read(std::int16_t* out, std::size_t frames) {
    if (!state_) return 0;
    const auto channels = static_cast<std::size_t>(channels_);
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t want = std::min(frames - done, kOutChunk);
        const long got =
            src_callback_read(state_, ratio_, static_cast<long>(want), outBuffer_.data());
        const std::size_t n = got > 0 ? static_cast<std::size_t>(got) : 0;
        for (std::size_t i = 0; i < n * channels; ++i)
            out[done * channels + i] = ToSample(outBuffer_[i]);
        done += n;
        // A short answer means the input has ended and its history has played out, so asking again
        // would give nothing.
        if (n < want) break;
    }
    return done;
}

}  // namespace plat
