// The mixer's arithmetic, pinned: volume to gain, unsigned 8-bit samples, gain and pan per
// side, frames copied unchanged at the mixer's rate, voices at other rates starting, changing
// and stopping at exact frames, mono to both sides, and the saturating sum of voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "gen/sample_sounds.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/dsound.h"
#include "platform/audio/vox.h"
#include "sound/sound_effects.h"
#include "support/sound_fixture.h"

namespace {

using namespace soundtest;

constexpr double kPi = 3.14159265358979323846;

TEST(MixerArithmetic, VolumeToGain) {
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        {0, 65536}, {100, 65536}, {-600, 32846}, {-2000, 6554},
        {-9999, 1}, {-10000, 0},  {-20000, 0},   {-150, 55142},
    };
    for (const auto& [volume, gain] : rows) EXPECT_EQ(plat::VolumeToGain(volume), gain) << volume;
}

TEST(MixerArithmetic, SaturatingSum) {
    EXPECT_EQ(plat::SaturateSample(40000), 32767);
    EXPECT_EQ(plat::SaturateSample(-40000), -32768);
    EXPECT_EQ(plat::SaturateSample(-32768), -32768);
    EXPECT_EQ(plat::SaturateSample(1234), 1234);
}

class Mixer : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        ASSERT_EQ(plat::DirectSoundCreate(nullptr, &ds, nullptr), plat::DS_OK);
    }
    void TearDown() override {
        for (plat::IDirectSoundBuffer* b : buffers) b->Release();
        ds->Release();
        SoundTest::TearDown();
    }
    // A playing buffer of the samples (interleaved, as stored).
    plat::IDirectSoundBuffer* Voice(int rate, int bits, int channels,
                                    const std::vector<std::uint8_t>& data, plat::LONG volume = 0,
                                    plat::LONG pan = 0) {
        plat::WAVEFORMATEX f;
        f.wFormatTag = plat::WAVE_FORMAT_PCM;
        f.nChannels = static_cast<std::uint16_t>(channels);
        f.nSamplesPerSec = static_cast<std::uint32_t>(rate);
        f.wBitsPerSample = static_cast<std::uint16_t>(bits);
        f.nBlockAlign = static_cast<std::uint16_t>(channels * bits / 8);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        plat::DSBUFFERDESC desc;
        desc.dwFlags = plat::DSBCAPS_STATIC | plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_CTRLPAN |
                       plat::DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = static_cast<plat::DWORD>(data.size());
        desc.lpwfxFormat = &f;
        plat::IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), plat::DS_OK);
        void* p = nullptr;
        plat::DWORD n = 0;
        b->Lock(0, 0, &p, &n, nullptr, nullptr, plat::DSBLOCK_ENTIREBUFFER);
        std::memcpy(p, data.data(), n);
        b->SetVolume(volume);
        b->SetPan(pan);
        b->Play(0, 0, 0);
        buffers.push_back(b);
        return b;
    }

    plat::IDirectSound* ds = nullptr;
    std::vector<plat::IDirectSoundBuffer*> buffers;
};

TEST_F(Mixer, SilentEightBitFileMixesToZeros) {
    Voice(22050, 8, 1, std::vector<std::uint8_t>(100, 0x80));
    for (std::int16_t s : Mix(300)) EXPECT_EQ(s, 0);
}

TEST_F(Mixer, EightBitSamplesAreUnsignedAndWidenTo16Bits) {
    Voice(44100, 8, 1, {0xFF, 0x00, 0x81, 0x7F});
    // (s - 128) * 256, both sides, then the voice ends.
    EXPECT_EQ(Mix(5), (std::vector<std::int16_t>{32512, 32512, -32768, -32768, 256, 256, -256, -256,
                                                 0, 0}));
}

TEST_F(Mixer, GainAndPanPerSide) {
    // Stereo: each side its own sample; -600 is a gain of 32846/65536, shifted down.
    Voice(44100, 16, 2, Samples16({10000, -10000, 20000, 4}), -600);
    EXPECT_EQ(Mix(2), (std::vector<std::int16_t>{5011, -5012, 10023, 2}));
    // A pan of +600 (to the right) lowers the left side only.
    Voice(44100, 16, 1, Samples16({10000}), 0, 600);
    EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{5011, 10000}));
    // Full left silences the right side.
    Voice(44100, 16, 1, Samples16({10000}), 0, plat::DSBPAN_LEFT);
    EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{10000, 0}));
}

TEST_F(Mixer, AtTheMixRateEveryFrameIsCopiedUnchanged) {
    // No conversion at 44100 Hz: the samples as stored, whatever they are.
    const std::vector<std::int16_t> samples = {1, -1, 32767, -32768, 0, 12345, -3, 7};
    Voice(44100, 16, 1, Samples16(samples));
    std::vector<std::int16_t> expected;
    for (std::int16_t s : samples) expected.insert(expected.end(), {s, s});
    expected.insert(expected.end(), {0, 0});
    EXPECT_EQ(Mix(samples.size() + 1), expected);
    // Nor at another format rate set to 44100 Hz by the buffer's frequency.
    plat::IDirectSoundBuffer* b = Voice(22050, 16, 1, Samples16(samples));
    b->SetFrequency(44100);
    EXPECT_EQ(Mix(samples.size() + 1), expected);
}

// The frames a voice of constant samples sounds for: from the first frame that is not
// silent to the first after it that is.
std::pair<std::size_t, std::size_t> Sounding(const std::vector<std::int16_t>& mix) {
    std::size_t from = 0;
    while (from < mix.size() / 2 && mix[2 * from] == 0) ++from;
    std::size_t to = from;
    while (to < mix.size() / 2 && mix[2 * to] != 0) ++to;
    return {from, to};
}

TEST_F(Mixer, FrequencyChangeMidBufferKeepsOnsetAndLengthExact) {
    // 2205 frames at 22050 Hz, started 441 frames in: 1000 output frames play 500 of them;
    // then at 11025 Hz the 1705 left take 4 output frames each. The voice sounds from frame
    // 441 up to 441 + 1000 + 6820 = 8261.
    std::vector<std::int16_t> mix = Mix(441);
    plat::IDirectSoundBuffer* b =
        Voice(22050, 16, 1, Samples16(std::vector<std::int16_t>(2205, 10000)));
    const std::vector<std::int16_t> first = Mix(1000);
    mix.insert(mix.end(), first.begin(), first.end());
    plat::DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 500u * 2);
    b->SetFrequency(11025);
    const std::vector<std::int16_t> rest = Mix(8000);
    mix.insert(mix.end(), rest.begin(), rest.end());
    EXPECT_EQ(Sounding(mix), (std::pair<std::size_t, std::size_t>{441, 8261}));
    for (std::size_t i = 8261; i < mix.size() / 2; ++i) ASSERT_EQ(mix[2 * i], 0) << i;
    // The level holds across the change: a step at the start rings, then steady.
    for (std::size_t i = 441 + 200; i < 8261 - 200; ++i) ASSERT_NEAR(mix[2 * i], 10000, 100) << i;
    plat::DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(Mixer, VoiceLengthFollowsItsRateAtAnyRate) {
    struct Row {
        int rate;               // the format's
        plat::DWORD frequency;  // set on the buffer, 0 for none
        std::size_t frames;
        std::size_t sounding;  // ceil(frames × 44100 / rate)
    };
    const Row rows[] = {
        {8000, 0, 80, 441},   {11025, 0, 100, 400},
        {48000, 0, 480, 441}, {44100, 100, 3, 1323},
        {1, 0, 2, 88200},     {200000, 0, 20000, 4410},
        {32000, 0, 7, 10},    {22050, 200000, 40000, 8820},
    };
    for (const Row& row : rows) {
        plat::IDirectSoundBuffer* b =
            Voice(row.rate, 16, 2, Samples16(std::vector<std::int16_t>(row.frames * 2, -8000)));
        if (row.frequency) b->SetFrequency(row.frequency);
        const std::vector<std::int16_t> mix = Mix(row.sounding + 50);
        EXPECT_EQ(Sounding(mix), (std::pair<std::size_t, std::size_t>{0, row.sounding}))
            << row.rate << " " << row.frequency;
        plat::DWORD status = 1;
        b->GetStatus(&status);
        EXPECT_EQ(status, 0u) << row.rate;
    }
}

TEST_F(Mixer, PositionAdvancesByTheSourceRate) {
    const struct {
        int rate;
        std::size_t mixed;
        plat::DWORD frame;
    } rows[] = {{22050, 1000, 500}, {48000, 441, 480}, {11025, 4410, 1102}, {8000, 4410, 800}};
    for (const auto& row : rows) {
        plat::IDirectSoundBuffer* b =
            Voice(row.rate, 16, 2, Samples16(std::vector<std::int16_t>(20000, 5)));
        Mix(row.mixed);
        plat::DWORD play = 0;
        b->GetCurrentPosition(&play, nullptr);
        EXPECT_EQ(play, row.frame * 4) << row.rate;
        b->Stop();
    }
}

TEST_F(Mixer, LoopAtAnotherRateGoesRoundWithoutASeam) {
    // 105 whole periods of 1050 Hz at 22050 Hz: round and round, one unbroken sine.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 2205; ++i)
        samples.push_back(
            static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * kPi * 1050 * i / 22050.0))));
    plat::IDirectSoundBuffer* b = Voice(22050, 16, 1, Samples16(samples));
    b->Play(0, 0, plat::DSBPLAY_LOOPING);
    const std::vector<std::int16_t> mix = Mix(3 * 4410 + 100);
    double signal = 0;
    double error = 0;
    for (std::size_t i = 1000; i < mix.size() / 2; ++i) {
        const double want = 16000 * std::sin(2 * kPi * 1050 * static_cast<double>(i) / 44100);
        signal += want * want;
        error += (mix[2 * i] - want) * (mix[2 * i] - want);
    }
    EXPECT_GE(10 * std::log10(signal / error), 60);
    // Three times round and 50 frames on.
    plat::DWORD play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 50u * 2);
}

TEST_F(Mixer, ConvertedMixDoesNotDependOnTheBlocksItIsMixedIn) {
    // The same voices mixed in one block and in blocks of odd sizes give the same samples.
    auto run = [&](const std::vector<std::size_t>& blocks) {
        std::vector<plat::IDirectSoundBuffer*> voices;
        std::vector<std::uint8_t> data;
        for (int i = 0; i < 3000; ++i)
            data.push_back(static_cast<std::uint8_t>((i * 37) ^ (i >> 3)));
        voices.push_back(Voice(11025, 8, 1, data));
        voices.push_back(Voice(48000, 16, 2, data, -300, 2000));
        voices[1]->Play(0, 0, plat::DSBPLAY_LOOPING);
        std::vector<std::int16_t> mix;
        for (std::size_t n : blocks) {
            const std::vector<std::int16_t> part = Mix(n);
            mix.insert(mix.end(), part.begin(), part.end());
        }
        for (plat::IDirectSoundBuffer* v : voices) v->Stop();
        return mix;
    };
    const std::vector<std::int16_t> whole = run({13000});
    EXPECT_EQ(run({1, 7, 300, 4096, 5000, 3596}), whole);
    EXPECT_NE(std::count(whole.begin(), whole.end(), 0), static_cast<long>(whole.size()));
}

TEST_F(Mixer, VoicesAddAndSaturate) {
    Voice(44100, 16, 1, Samples16({30000, -30000, 1000}));
    Voice(44100, 16, 1, Samples16({30000, -30000, 2000}));
    EXPECT_EQ(Mix(3), (std::vector<std::int16_t>{32767, 32767, -32768, -32768, 3000, 3000}));
}

TEST_F(Mixer, LoopingVoiceGoesRoundAndStopIsSilentFromTheNextFrame) {
    plat::IDirectSoundBuffer* b = Voice(44100, 16, 1, Samples16({1, 2}));
    b->Play(0, 0, plat::DSBPLAY_LOOPING);
    EXPECT_EQ(Mix(3), (std::vector<std::int16_t>{1, 1, 2, 2, 1, 1}));
    b->Stop();
    EXPECT_EQ(Mix(2), (std::vector<std::int16_t>{0, 0, 0, 0}));
    plat::DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

TEST_F(Mixer, NullDeviceMixesOnTheGameClock) {
    plat::CloseAudio();
    plat::Seams seams = plat::GetSeams();
    seams.audioOutPath = dir.path + "/out.wav";
    SetSeams(seams);
    plat::OpenAudio();
    // 10 ms of silence, then a voice that starts at that moment, then 10 ms more.
    plat::StepVirtualClock(10);
    EXPECT_EQ(plat::MixedAudioFrames(), 441u);
    Voice(44100, 16, 1, Samples16(std::vector<std::int16_t>(1000, 77)));
    plat::StepVirtualClock(10);
    EXPECT_EQ(plat::MixedAudioFrames(), 882u);
    plat::CloseAudio();
    const std::string file = ReadText(dir.path + "/out.wav");
    ASSERT_EQ(file.size(), 44u + 882u * 4);
    auto sample = [&](std::size_t frame) {
        return static_cast<std::int16_t>(static_cast<std::uint8_t>(file[44 + frame * 4]) |
                                         (static_cast<std::uint8_t>(file[45 + frame * 4]) << 8));
    };
    EXPECT_EQ(sample(440), 0);
    EXPECT_EQ(sample(441), 77);
    EXPECT_EQ(sample(881), 77);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<std::uint8_t>(file[40]) | (static_cast<std::uint8_t>(file[41]) << 8),
              (882 * 4) & 0xFFFF);
}

TEST_F(Mixer, WithoutARateConverterAVoiceIsSilentAndSaysSo) {
    // No converter can be made: what needs one is silent, with one line each on stderr;
    // what plays at the mixer's own rate still sounds.
    plat::Seams seams = plat::GetSeams();
    seams.failSteps = {"rate_converter"};
    SetSeams(seams);
    std::vector<float> pcm(22050);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>(0.5 * std::sin(2 * kPi * 440 * static_cast<double>(i) / 22050));
    WriteBytes("tune.ogg", gen::OggVorbisBytes(22050, pcm, 0.5f, 3));
    plat::VoxLibrary* library = plat::LoadVoxLibrary();
    ASSERT_NE(library, nullptr);
    plat::IVox* tune = plat::GetVoxFactory(library)();

    ::testing::internal::CaptureStderr();
    Voice(22050, 16, 1, Samples16(std::vector<std::int16_t>(4000, 3000)));
    EXPECT_TRUE(tune->Load("tune.ogg"));
    tune->Play();
    const std::vector<std::int16_t> silent = Mix(1000);
    Voice(44100, 16, 1, Samples16(std::vector<std::int16_t>(1000, 77)));
    const std::vector<std::int16_t> straight = Mix(10);
    const std::string said = ::testing::internal::GetCapturedStderr();
    tune->Delete();
    plat::FreeVoxLibrary(library);

    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](std::int16_t v) { return v == 0; }));
    EXPECT_EQ(straight, std::vector<std::int16_t>(20, 77));
    const std::string lines[] = {
        "kestrune4: sound: no rate converter for an effect at 22050 Hz (K4_FAIL rate_converter): "
        "it stays silent\n",
        "kestrune4: sound: no rate converter for tune.ogg (K4_FAIL rate_converter): what of it "
        "is not at 44100 Hz stays silent\n",
    };
    EXPECT_EQ(said, lines[0] + lines[1]);
}

}  // namespace
