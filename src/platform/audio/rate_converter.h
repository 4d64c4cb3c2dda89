// Band-limited conversion of a stream of 16-bit frames (one or two channels) at any source
// rate to the mixer's 44100 Hz, with libsamplerate's fastest windowed-sinc converter (about
// 97 dB of stop-band rejection, flat to 80 % of the narrower Nyquist frequency).
//
// The output is aligned with the input: after Reset, output frame k is the source signal at
// input time k × rate / 44100, so a voice that starts converting at a frame starts sounding
// at it. The arithmetic is the library's double-precision stepping, independent of how the
// output is asked for, so the same input and rate changes give the same samples every run.
//
// Rates below 44100 / 256 Hz (beyond the library's largest ratio) feed each input frame
// several times over and convert the rest of the way, so even a hostile 1 Hz stream plays at
// its rate in bounded work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

typedef struct SRC_STATE_tag SRC_STATE;

namespace plat {

// A converter's input: the next source frames as floats in [-1, 1), channels interleaved.
class RateInput {
public:
    virtual ~RateInput() = default;
    // Writes up to `frames` frames and returns how many; 0 ends the input, after which the
    // converter plays out the history it holds.
    virtual std::size_t ReadFrames(float* dst, std::size_t frames) = 0;
};

class RateConverter {
public:
    // `input` outlives the converter. Without memory for the library's state (or with
    // K4_FAIL=rate_converter) it converts nothing: Valid() is false and Read returns 0.
    RateConverter(int channels, RateInput* input);
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;
    ~RateConverter();

    bool Valid() const { return state_ != nullptr; }
    // Why a converter is not valid, for the line that says so.
    const char* Failure() const { return failure_; }
    int Channels() const { return channels_; }

    // Forgets the history and the end of the input: the next output frame is the next input
    // frame, at `sourceRate` frames per second (1 and up).
    void Reset(std::uint32_t sourceRate);
    // The input plays at `sourceRate` from the next output frame on; the history stays, so
    // the change is seamless.
    void SetSourceRate(std::uint32_t sourceRate);

    // Up to `frames` output frames as rounded, saturated 16-bit samples (channels
    // interleaved); fewer only once the input has ended and its history has played out.
    std::size_t Read(std::int16_t* out, std::size_t frames);

private:
    static long Pull(void* self, float** data);
    long Fill(float** data);
    void UseRate(std::uint32_t sourceRate);

    SRC_STATE* state_ = nullptr;
    const char* failure_ = "";
    RateInput* input_;
    int channels_;
    double ratio_ = 1.0;            // output frames per input frame fed to the library
    std::uint32_t repeat_ = 1;      // each source frame is fed this many times
    std::uint32_t repeatLeft_ = 0;  // copies of `held_` still to feed
    float held_[2] = {0, 0};
    std::vector<float> inBuffer_;
    std::vector<float> outBuffer_;
};

}  // namespace plat
