/*
 * Writes 16-bit stereo PCM to a WAV file as it arrives. Open writes a 44-byte header whose sizes
 * say no data. Each Append converts a batch of frames to little-endian bytes, adds them to
 * dataBytes_ and then patches the two RIFF size fields in place. Close patches the sizes once more
 * and closes the file, so Open must come first and anything appended after Close is ignored.
 */
#include "platform/audio/wav_writer.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// RIFF sizes are 32-bit: a file stops growing just below 4 GiB.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36 - 3;

// Little-endian, low byte first, as RIFF stores every number.
void Put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

}  // namespace

bool WavWriter::Open(const std::string& hostPath, int rate) {
    Close();
    file_ = std::fopen(hostPath.c_str(), "wb");
    if (!file_) return false;
    unsigned char header[44] = {};
    std::memcpy(header, "RIFF", 4);
    Put32(header + 4, 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    Put32(header + 16, 16);
    Put16(header + 20, 1);  // PCM
    Put16(header + 22, 2);
    Put32(header + 24, static_cast<std::uint32_t>(rate));
    // Byte rate is rate × 4 because a frame is two 16-bit channels, e.g. 44100 Hz gives 176400
    // bytes per second.
    Put32(header + 28, static_cast<std::uint32_t>(rate) * 4);
    Put16(header + 32, 4);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, 0);
    dataBytes_ = 0;
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
        Close();
        return false;
    }
    std::fflush(file_);
    return true;
}

void WavWriter::Append(const std::int16_t* frames, std::size_t count) {
    if (!file_ || count == 0) return;
    std::uint64_t bytes = std::uint64_t{count} * 4;
    // An append that would pass the 32-bit limit is dropped whole rather than cut, so the file
    // holds only whole appends.
    if (dataBytes_ + bytes > kMaxDataBytes) return;
    unsigned char buffer[4096 * 4];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t n = std::min<std::size_t>(count - done, 4096);
        // The cast to uint16_t keeps the two's-complement bits, so -2 becomes 0xFFFE and is stored
        // as FE FF.
        for (std::size_t i = 0; i < n * 2; ++i)
            Put16(buffer + i * 2, static_cast<std::uint16_t>(frames[done * 2 + i]));
        std::fwrite(buffer, 1, n * 4, file_);
        done += n;
    }
    dataBytes_ += bytes;
    WriteSizes();
}

void WavWriter::WriteSizes() {
    unsigned char size[4];
    // The RIFF size at offset 4 counts everything after its own field: 36 header bytes plus the
    // data.
    std::fseek(file_, 4, SEEK_SET);
    Put32(size, static_cast<std::uint32_t>(36 + dataBytes_));
    std::fwrite(size, 1, 4, file_);
    std::fseek(file_, 40, SEEK_SET);
    Put32(size, static_cast<std::uint32_t>(dataBytes_));
    std::fwrite(size, 1, 4, file_);
    // Back to the end so the next Append continues after the last frame, not over the header.
    std::fseek(file_, 0, SEEK_END);
    std::fflush(file_);
}

void WavWriter::Close() {
    if (!file_) return;
    WriteSizes();
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace plat
