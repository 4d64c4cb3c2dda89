#include "data/serial/record_io.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/format.h"
#include "base/log.h"
#include "data/serial/record_limits.h"
#include "data/serial/serial_record.h"
#include "platform/os/clock.h"
#include "platform/os/close_signals.h"
#include "platform/os/file_sync.h"
#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"
#include "platform/os/process_id.h"
#include "platform/seams/seams.h"

// Fields are copied between memory and file as they lie in memory, which is the file's
// little-endian order only on a little-endian host.
static_assert(std::endian::native == std::endian::little);

namespace {

RecordReader FromOpenFile(std::FILE* file, std::size_t limit, std::string_view name);

}  // namespace

RecordReader RecordReader::FromFile(std::string_view path) {
    return ReadRecordFile(path, kRecordFileLimit);
}

RecordReader ReadRecordFile(std::string_view path, std::size_t limit) {
    return FromOpenFile(plat::FileOpen(path, "rb"), limit, path);
}

RecordReader RecordReader::FromHostFile(const std::string& hostPath) {
    return FromOpenFile(plat::HostFileOpenForRead(hostPath), SIZE_MAX, hostPath);
}

namespace {

RecordReader FromOpenFile(std::FILE* file, std::size_t limit, std::string_view name) {
    if (!file) return RecordReader::FromBytes({});
    const auto tooLarge = [&](std::size_t size) {
        std::fclose(file);
        const std::string path(name);
        ReportLog(
            "%s : %zu bytes or more, larger than the %zu bytes such a file may hold: not "
            "read",
            path.c_str(), size, limit);
        return RecordReader::FromBytes({});
    };
    // The size the file says first, so a huge file costs no read at all; the read is still
    // bounded, as the file may grow meanwhile.
    const std::uint64_t size = plat::OpenFileSize(file);
    if (size > limit) return tooLarge(static_cast<std::size_t>(size));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (n > limit - bytes.size()) return tooLarge(bytes.size() + n);
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return RecordReader::FromBytes({});
    return RecordReader::FromBytes(std::move(bytes));
}

}  // namespace

RecordReader RecordReader::FromBytes(std::vector<std::uint8_t> bytes) {
    RecordReader reader;
    if (bytes.size() < 4) return reader;  // no version: a failed open
    reader.m_Bytes = std::move(bytes);
    std::memcpy(&reader.m_dwVersion, reader.m_Bytes.data(), 4);
    reader.m_nPos = 4;
    reader.m_bOpened = true;
    return reader;
}

RecordReader::RecordReader(std::vector<std::uint8_t> bytes, std::uint32_t version)
    : m_Bytes(std::move(bytes)), m_dwVersion(version), m_bOpened(true) {}

bool RecordReader::Read(void* destination, std::size_t n) {
    if (m_bStopped) return false;
    if (n > Remaining()) {
        Stop(Format("the file ends %zu bytes before a value of %zu bytes", n - Remaining(), n));
        return false;
    }
    if (n) std::memcpy(destination, m_Bytes.data() + m_nPos, n);
    m_nPos += n;
    return true;
}

std::uint32_t RecordReader::ReadU32() {
    std::uint32_t value = 0;
    return Read(&value, 4) ? value : 0;
}

std::uint32_t RecordReader::ReadCount(std::size_t minBytes) {
    const std::size_t at = m_nPos;
    std::uint32_t count = ReadU32();
    if (m_bStopped) return 0;
    if (minBytes && count > Remaining() / minBytes) {
        m_nPos = at;
        Stop(Format("a count of %u cannot fit in the %zu bytes left", count, Remaining() - 4));
        return 0;
    }
    return count;
}

void RecordReader::StopHere(std::string what) {
    Stop(std::move(what));
}

void RecordReader::Stop(std::string what) {
    if (!m_bStopped) {
        m_bStopped = true;
        m_nProblemOffset = m_nPos;
        m_strProblem = std::move(what);
    }
    m_nPos = m_Bytes.size();
}

RecordWriter::RecordWriter() : m_dwVersion(dwDataVersion) {}

RecordWriter RecordWriter::ForOldVersion(std::uint32_t version) {
    RecordWriter writer;
    writer.m_dwVersion = version;
    writer.m_bNormalize = false;
    return writer;
}

void RecordWriter::Write(const void* source, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(source);
    m_Bytes.insert(m_Bytes.end(), p, p + n);
}

void RecordWriter::WriteU32(std::uint32_t value) {
    Write(&value, 4);
}

namespace {

// A slow disk, for the runs that end the player during a save (K4_FAIL): every save holds,
// its temporary file made, until the close signals have come that the run is about:
// file_write_slow until the first has been taken (the close then waits for the save; its
// own saves come after it and are not held), file_write_stuck until the second ends the
// process (the close's own save of the window's place held as well, so the close cannot
// be over before it). Held by the signals rather than for a time, so the saves are under
// way when they come however slow the machine.
void HoldSave() {
    const int until = plat::FailStep("file_write_stuck")  ? 2
                      : plat::FailStep("file_write_slow") ? 1
                                                          : 0;
    if (until == 0) return;
    // A run whose signals never come goes on in the end.
    constexpr std::uint64_t kLimitMs = 60000;
    const std::uint64_t limit = plat::RealMilliseconds() + kLimitMs;
    while (plat::CloseSignalsTaken() < until && plat::RealMilliseconds() < limit)
        plat::RealSleep(1);
}

}  // namespace

bool WriteFileAtomically(std::string_view path, const std::vector<std::uint8_t>& bytes) {
    const std::string name(path);
    // Every failure says which step failed and why: the caller may say no more than that the
    // file kept its old content, and a folder or a file of another owner in the file's place
    // would otherwise go unseen.
    const auto fail = [&](const char* step, int error) {
        ReportLog("%s : cannot be written: %s (%s); it keeps what it held", name.c_str(), step,
                  error ? plat::FileErrorText(error).c_str() : "simulated");
        return false;
    };
    // A name of its own per save, so that two saves of one file never share a temporary.
    static std::atomic<unsigned> saves{0};
    // The temporary file is a new file of the save's own: whatever already lies under its
    // name (a link, a pipe, another's file) is left alone and the next name is tried.
    constexpr int kNames = 8;
    std::string temp;
    std::FILE* file = nullptr;
    for (int i = 0; i < kNames && !file; ++i) {
        temp = Format("%s.%d-%u.tmp", name.c_str(), plat::ProcessId(), saves++);
        // Created through the mapper so its cache sees the temporary file and the rename.
        file = plat::FileOpen(temp, "wbx");
        if (!file && errno != EEXIST) break;
    }
    if (!file) return fail("no temporary file", errno);
    HoldSave();
    errno = 0;
    bool ok = !plat::FailStep("file_write") &&
              std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = plat::FlushFileBuffers(file) && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        const int error = errno;
        plat::DeleteFile(temp);
        return fail("the write failed", error);
    }
    if (!plat::MoveFile(temp, path)) {
        const int error = errno;
        plat::DeleteFile(temp);
        return fail("it cannot be replaced", error);
    }
    // The rename is on the disk only once the folder is: a power cut before that could bring
    // the previous save back. The new file is in place whatever the sync gives, so the save
    // is not reported as failed for it.
    plat::SyncFolderOf(path);
    return true;
}
