/*
 * Builds the sample's sound files in memory and writes them under a root folder: short tones and
 * the jump as PCM WAVE bytes, the stage tune as an Ogg Vorbis stream. Tone makes a fading, gliding
 * sine as doubles, Quantise turns it into interleaved integer samples of the file's bit depth and
 * channel count, and WaveFileBytes puts the RIFF header in front. OggVorbisBytes drives libvorbis
 * in the order the library needs: header packets, chunked analysis, then a zero-length write that
 * ends the stream. WriteSampleSounds makes the folders first, and one failed file does not stop
 * the others.
 */
#include "gen/sample_sounds.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "gen/bmp_writer.h"

namespace gen {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A fixed stream serial, so the tune's bytes are the same every run.
constexpr int kOggSerial = 0x4B345354;

// Little-endian, low byte first; only the low 16 bits of `v` are kept.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Byte by byte: GCC 12 takes a range insert into the still empty vector for an overflow.
void PutTag(std::vector<std::uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// A tone of `seconds` at `hz` gliding to `hzEnd`, amplitude `peak` (of 32767), fading out.
std::vector<double> Tone(int rate, double seconds, double hz, double hzEnd, double peak) {
    // The length truncates: 44100 Hz for 0.15 s gives 6615 samples.
    const int n = static_cast<int>(rate * seconds);
    std::vector<double> out(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        // The phase is summed step by step at the gliding frequency, so the wave stays continuous
        // as the pitch moves; the amplitude falls linearly from `peak` toward 0.
        phase += 2 * kPi * (hz + (hzEnd - hz) * t) / rate;
        out[static_cast<std::size_t>(i)] = peak * (1 - t) * std::sin(phase);
    }
    return out;
}

std::vector<std::int32_t> Quantise(const std::vector<double>& wave, int bits, int channels) {
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < wave.size(); ++i) {
        for (int c = 0; c < channels; ++c) {
            // The right side a little quieter, so the two sides differ.
            const double v = c == 0 ? wave[i] : wave[i] * 0.75;
            // 8-bit WAVE samples are unsigned: the 16-bit range is scaled down by 256 and centred
            // on 128, so a peak of 9000 becomes about 128 + 35 = 163.
            if (bits == 8)
                out.push_back(128 + static_cast<std::int32_t>(std::lround(v / 256)));
            else
                out.push_back(static_cast<std::int32_t>(std::lround(v)));
        }
    }
    return out;
}

}  // namespace

std::string SystemSoundFile(int n) {
    char name[32];
    // For example, n = 3 gives "se\sys03.wav", the backslash form the records hold.
    std::snprintf(name, sizeof name, "se\\sys%02d.wav", n);
    return name;
}

std::vector<std::uint8_t> WaveFileBytes(int rate, int bits, int channels,
                                        const std::vector<std::int32_t>& samples) {
    // Bytes per interleaved frame: 16-bit stereo gives 4.
    const std::uint32_t block = static_cast<std::uint32_t>(channels * bits / 8);
    // `samples` is already interleaved, so its size counts every channel.
    const std::uint32_t data = static_cast<std::uint32_t>(samples.size()) * (bits / 8);
    std::vector<std::uint8_t> b;
    PutTag(b, "RIFF");
    // 36 covers "WAVE", the 24-byte fmt chunk and the 8-byte data header; the pad byte of an odd
    // data size is counted here but not in the data chunk's size.
    Put32(b, 36 + data + (data & 1));
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    // A 16-byte fmt chunk of format 1, plain PCM.
    Put32(b, 16);
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(channels));
    Put32(b, static_cast<std::uint32_t>(rate));
    Put32(b, static_cast<std::uint32_t>(rate) * block);
    Put16(b, block);
    Put16(b, static_cast<std::uint32_t>(bits));
    PutTag(b, "data");
    Put32(b, data);
    for (std::int32_t s : samples) {
        if (bits == 8)
            b.push_back(static_cast<std::uint8_t>(s));
        else
            Put16(b, static_cast<std::uint16_t>(s));
    }
    // Chunks are padded to an even length.
    if (data & 1) b.push_back(0);
    return b;
}

std::vector<std::uint8_t> SystemSoundBytes(int n) {
    // Formats in turn: 8-bit mono 22050 Hz, 16-bit stereo 44100 Hz, 16-bit mono 11025 Hz.
    static const int kRates[] = {22050, 44100, 11025};
    static const int kBits[] = {8, 16, 16};
    static const int kChannels[] = {1, 2, 1};
    // The format cycles with n, and the pitch rises a semitone per sound: n = 12 gives 660 Hz.
    const int f = n % 3;
    const double hz = 330.0 * std::pow(2.0, n / 12.0);
    // The hero's loss (8) falls for half a second; the others are short blips.
    const bool lost = n == 8;
    // The loss sound glides an octave down over half a second.
    const std::vector<double> wave =
        Tone(kRates[f], lost ? 0.5 : 0.12, hz, lost ? hz / 2 : hz, 9000);
    return WaveFileBytes(kRates[f], kBits[f], kChannels[f], Quantise(wave, kBits[f], kChannels[f]));
}

std::vector<std::uint8_t> JumpSoundBytes() {
    return WaveFileBytes(44100, 16, 1, Quantise(Tone(44100, 0.15, 400, 900, 9000), 16, 1));
}

std::vector<std::uint8_t> OggVorbisBytes(int rate, const std::vector<float>& pcm, float quality,
                                         int serial) {
    std::vector<std::uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // A nonzero result means the rate or quality was refused; the empty result makes
    // WriteSampleSounds report failure.
    if (vorbis_encode_init_vbr(&vi, 1, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // The three header packets must come first, and the flush puts them on their own pages so the
    // audio starts on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    // Drains every block the analyser has ready, through bitrate management, and appends each full
    // page.
    auto encodeBlocks = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) append(page);
            }
        }
    };
    constexpr std::size_t kChunk = 1024;
    for (std::size_t pos = 0; pos < pcm.size(); pos += kChunk) {
        const std::size_t count = std::min(kChunk, pcm.size() - pos);
        // Mono, so only channel 0 of the buffer is filled, at most 1024 frames at a time.
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
        std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(pos),
                  pcm.begin() + static_cast<std::ptrdiff_t>(pos + count), buffer[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(count));
        encodeBlocks();
    }
    // A write of 0 frames ends the stream, whatever its length: the last blocks and the
    // end-of-stream page come out only then.
    vorbis_analysis_wrote(&vd, 0);
    encodeBlocks();
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    // Released in the reverse order of their setup.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::vector<std::uint8_t> OggTuneBytes(int rate, double seconds) {
    // A little arpeggio, a note each eighth of a second, each fading out before the next.
    static const double kNotes[] = {261.63, 329.63, 392.00, 523.25, 392.00, 329.63, 293.66, 349.23};
    const int n = static_cast<int>(rate * seconds);
    // At 22050 Hz a note lasts 2756 samples; four seconds play the eight notes four times.
    const int noteLen = rate / 8;
    std::vector<float> pcm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int note = (i / noteLen) % 8;
        // The sine restarts at phase 0 on each note and fades from 0.2 to nearly 0 before the
        // next, so the joins stay quiet.
        const double t = static_cast<double>(i % noteLen) / noteLen;
        pcm[static_cast<std::size_t>(i)] = static_cast<float>(
            0.2 * (1 - t) * std::sin(2 * kPi * kNotes[note] * (i % noteLen) / rate));
    }
    return OggVorbisBytes(rate, pcm, 0.1f, kOggSerial);
}

bool WriteSampleSounds(const std::string& root) {
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up as a failed write below.
    std::filesystem::create_directories(root + "se", ec);
    std::filesystem::create_directories(root + "bgm", ec);
    bool ok = true;
    for (int n = 0; n < kSampleSystemSounds; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "se/sys%02d.wav", n);
        // Host paths use forward slashes, unlike the names the records hold.
        ok = WriteFileBytes(root + name, SystemSoundBytes(n)) && ok;
    }
    ok = WriteFileBytes(root + "se/jump.wav", JumpSoundBytes()) && ok;
    const std::vector<std::uint8_t> tune = OggTuneBytes(22050, 4.0);
    // An empty tune counts as a failure, and nothing is written for it.
    ok = !tune.empty() && WriteFileBytes(root + "bgm/stage.ogg", tune) && ok;
    return ok;
}

}  // namespace gen
