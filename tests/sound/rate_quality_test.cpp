// How a source at another rate than the mixer's sounds: a 1 kHz sine and a sweep from 100 Hz
// to the source's Nyquist frequency, at the common rates, through a sound-effect buffer and
// through the Ogg player, captured from the mix.
//
// The effect buffer holds the analytic signal quantised to 16 bits, so its mix is measured
// against the analytic signal itself. A Vorbis file is no closer than about 40 dB to what was
// encoded, whatever its quality, so the Ogg player's mix is measured against the exact
// band-limited interpolation of the frames the file decodes to. The sweep is measured by the
// energy anywhere but at its own frequency, which aliases and images of a poor conversion
// fill (the nearest-frame conversion reached 7 to 15 dB of SNR at these rates).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "gen/sample_sounds.h"
#include "platform/audio/dsound.h"
#include "platform/audio/ogg_stream.h"
#include "signal_measure.h"
#include "support/sound_fixture.h"

namespace {

using namespace soundtest;

constexpr double kRate = plat::kMixRate;
constexpr double kAmplitude = 0.5;  // of full scale
constexpr double kSineHz = 1000;
constexpr double kSineSeconds = 0.5;
constexpr double kSweepSeconds = 2.0;
constexpr double kSweepFrom = 100;
// The ends of a capture are left out of the measures: the analytic signal starts and stops
// abruptly there, which no band-limited signal does.
constexpr std::size_t kEdge = 2048;

struct Signal {
    std::function<double(double)> value;      // at time t, in [-1, 1]
    std::function<double(double)> frequency;  // the instantaneous frequency at t
    double seconds;
};

Signal Sine() {
    return {[](double t) { return kAmplitude * std::sin(2 * kPi * kSineHz * t); },
            [](double) { return kSineHz; }, kSineSeconds};
}

// A linear sweep from 100 Hz to rate / 2.
Signal Sweep(double rate) {
    const double slope = (rate / 2 - kSweepFrom) / kSweepSeconds;
    return {[slope](double t) {
                return kAmplitude * std::sin(2 * kPi * (kSweepFrom * t + slope * t * t / 2));
            },
            [slope](double t) { return kSweepFrom + slope * t; }, kSweepSeconds};
}

std::vector<double> Sampled(const Signal& s, double rate) {
    std::vector<double> out(static_cast<std::size_t>(s.seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = s.value(static_cast<double>(i) / rate);
    return out;
}

class RateQuality : public SoundTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(plat::DirectSoundCreate(nullptr, &ds, nullptr), plat::DS_OK);
    }
    void TearDown() override {
        ds->Release();
        SoundTest::TearDown();
    }

    // The left side of the mix of an effect buffer holding the signal as 16-bit mono at
    // `rate`, in units of full scale.
    std::vector<double> ThroughEffect(const Signal& s, int rate) {
        std::vector<std::int16_t> samples;
        for (double v : Sampled(s, rate))
            samples.push_back(static_cast<std::int16_t>(std::lround(v * 32768)));
        plat::WAVEFORMATEX f{plat::WAVE_FORMAT_PCM,
                             1,
                             static_cast<std::uint32_t>(rate),
                             static_cast<std::uint32_t>(rate) * 2,
                             2,
                             16,
                             0};
        plat::DSBUFFERDESC desc;
        desc.dwFlags = plat::DSBCAPS_STATIC;
        desc.dwBufferBytes = static_cast<plat::DWORD>(samples.size() * 2);
        desc.lpwfxFormat = &f;
        plat::IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), plat::DS_OK);
        if (!b) return {};
        void* p = nullptr;
        plat::DWORD n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
        std::memcpy(p, samples.data(), n);
        b->Play(0, 0, 0);
        std::vector<double> out = Left(Mix(static_cast<std::size_t>(s.seconds * kRate)));
        b->Release();
        return out;
    }

    // The left side of the mix of the Ogg player playing the signal encoded at `rate`, and in
    // *decoded the frames the file decodes to.
    std::vector<double> ThroughOgg(const Signal& s, int rate, std::vector<double>* decoded) {
        std::vector<float> pcm;
        for (double v : Sampled(s, rate)) pcm.push_back(static_cast<float>(v));
        const std::vector<std::uint8_t> file = gen::OggVorbisBytes(rate, pcm, 1.0f, 7);
        plat::OggStream stream;
        EXPECT_TRUE(stream.Open(file));
        std::int16_t l, r;
        while (stream.NextFrame(l, r)) decoded->push_back(l / 32768.0);
        WriteBytes("signal.ogg", file);
        plat::VoxLibrary* library = plat::LoadVoxLibrary();
        plat::IVox* player = plat::GetVoxFactory(library)();
        EXPECT_TRUE(player->Load("signal.ogg"));
        player->Play();
        std::vector<double> out = Left(Mix(static_cast<std::size_t>(s.seconds * kRate)));
        player->Delete();
        plat::FreeVoxLibrary(library);
        return out;
    }

    static std::vector<double> Left(const std::vector<std::int16_t>& mix) {
        std::vector<double> out;
        for (std::size_t i = 0; i < mix.size(); i += 2) out.push_back(mix[i] / 32768.0);
        return out;
    }

    plat::IDirectSound* ds = nullptr;
};

TEST_P(RateQuality, SineThroughAnEffectBuffer) {
    const int rate = GetParam();
    const std::vector<double> out = ThroughEffect(Sine(), rate);
    const double snr = SnrDb(out, Sampled(Sine(), kRate), kEdge, out.size() - kEdge);
    std::printf("effect %5d Hz: sine SNR %.1f dB\n", rate, snr);
    EXPECT_GE(snr, 60) << rate;
}

TEST_P(RateQuality, SweepThroughAnEffectBuffer) {
    const int rate = GetParam();
    const Signal sweep = Sweep(rate);
    const std::vector<double> out = ThroughEffect(sweep, rate);
    const double alias =
        WorstAliasDb(out, kRate, sweep.frequency, kAmplitude, kEdge, out.size() - kEdge);
    std::printf("effect %5d Hz: sweep alias %.1f dB\n", rate, alias);
    EXPECT_LE(alias, -60) << rate;
}

TEST_P(RateQuality, SineThroughTheOggPlayer) {
    const int rate = GetParam();
    std::vector<double> decoded;
    const std::vector<double> out = ThroughOgg(Sine(), rate, &decoded);
    ASSERT_GE(decoded.size(), static_cast<std::size_t>(kSineSeconds * rate));
    const std::vector<double> ideal = BandLimitedResample(decoded, rate, kRate, out.size());
    const double snr = SnrDb(out, ideal, kEdge, out.size() - kEdge);
    std::printf("ogg    %5d Hz: sine SNR %.1f dB (the codec: %.1f dB)\n", rate, snr,
                SnrDb(decoded, Sampled(Sine(), rate), 256, decoded.size() - 256));
    EXPECT_GE(snr, 60) << rate;
}

TEST_P(RateQuality, SweepThroughTheOggPlayer) {
    const int rate = GetParam();
    const Signal sweep = Sweep(rate);
    std::vector<double> decoded;
    const std::vector<double> out = ThroughOgg(sweep, rate, &decoded);
    // The codec's own noise lies around the sweep at 40 to 60 dB below it; only what the
    // conversion adds to the decoded frames' spectrum counts.
    const std::vector<double> ideal = BandLimitedResample(decoded, rate, kRate, out.size());
    const double alias =
        WorstAliasDb(out, kRate, sweep.frequency, kAmplitude, kEdge, out.size() - kEdge, &ideal);
    std::printf("ogg    %5d Hz: sweep alias %.1f dB (with the codec's noise: %.1f dB)\n", rate,
                alias,
                WorstAliasDb(out, kRate, sweep.frequency, kAmplitude, kEdge, out.size() - kEdge));
    EXPECT_LE(alias, -60) << rate;
}

INSTANTIATE_TEST_SUITE_P(CommonRates, RateQuality,
                         ::testing::Values(8000, 11025, 16000, 22050, 32000, 48000));

}  // namespace
