// k4-dump FILE [--kind=KIND]: prints a record file as the player reads it.
//
// The kind comes from the file's base name (case-insensitive) or from --kind. A file of no
// known kind prints its version, its field count and a hex dump of the rest. The file is
// read as the player reads it: a regular file only, and no larger than the player reads a
// file of that kind. The exit status is 1 when the read stopped early or the file was
// refused or could not be read (a line on stderr says why), 2 for bad usage.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "data/player/game_progress.h"
#include "data/player/ranking.h"
#include "data/player/replay_file_record.h"
#include "data/serial/record_dump.h"
#include "platform/os/host_path.h"

namespace {

// The file's bytes, or false with the reason. Only a regular file is read: the open does not
// wait for a pipe's writer, and a pipe or a device, which could feed the read without end,
// is refused before a byte is read; so is a file larger than `limit` by the size it says.
// The read stays bounded by the limit all the same, as the file may grow meanwhile.
bool ReadFileForDump(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                     std::string& why) {
    errno = 0;
    std::FILE* file = plat::HostFileOpenForRead(path);
    if (!file) {
        why = errno == EINVAL || errno == EISDIR
                  ? "not a regular file (a folder, pipe or device): not read"
                  : std::strerror(errno);
        return false;
    }
    const auto tooLarge = [&](std::uint64_t size, const char* more) {
        std::fclose(file);
        why = std::to_string(size) + more + " bytes, larger than the " + std::to_string(limit) +
              " bytes the player reads of such a file: not read";
        return false;
    };
    const std::uint64_t size = plat::OpenFileSize(file);
    if (size > limit) return tooLarge(size, "");
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(size));
    std::uint8_t chunk[65536];
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n > limit - bytes.size()) return tooLarge(bytes.size() + n, " or more");
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    if (failed) why = std::strerror(errno);
    std::fclose(file);
    return !failed;
}

int Usage() {
    std::fprintf(stderr, "usage: k4-dump FILE [--kind=KIND]\nkinds:");
    for (const RecordKind& k : RecordKinds()) std::fprintf(stderr, " %s", k.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The progress files: the story slots and the challenge file.
    const auto makeProgress = [] { return std::unique_ptr<SerialRecord>(new GameProgress); };
    AddRecordKind({"Slot", "Story*.dat", makeProgress, kProgressFileLimit});
    AddRecordKind({"Challenge", "Challenge.dat", makeProgress, kProgressFileLimit});
    // The player's other own files: the ranking tables of a stage and the saved replays.
    AddRecordKind({"Ranking", "*.rkg", [] { return std::unique_ptr<SerialRecord>(new RankSet); },
                   kRankingFileLimit});
    AddRecordKind({"Replay", "*.rpl4_*",
                   [] { return std::unique_ptr<SerialRecord>(new ReplayFileRecord); },
                   kReplayFileLimit});
    std::string file, kindName;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--kind=", 7) == 0) {
            kindName = argv[i] + 7;
        } else if (file.empty() && argv[i][0] != '-') {
            file = argv[i];
        } else {
            return Usage();
        }
    }
    if (file.empty()) return Usage();

    const RecordKind* kind = nullptr;
    if (!kindName.empty()) {
        kind = FindKindByName(kindName);
        if (!kind) {
            std::fprintf(stderr, "k4-dump: unknown kind '%s'\n", kindName.c_str());
            return Usage();
        }
    } else {
        const std::size_t slash = file.find_last_of("/\\");
        kind = FindKindForFile(slash == std::string::npos ? file : file.substr(slash + 1));
    }

    // The name is a host path, not a program path: read it as given. A file of no known kind
    // may be any record file the player reads.
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadFileForDump(file, kind ? kind->limit : kRecordFileLimit, bytes, why)) {
        std::fprintf(stderr, "k4-dump: %s: %s\n", file.c_str(), why.c_str());
        return 1;
    }
    RecordReader reader = RecordReader::FromBytes(std::move(bytes));
    if (!reader.Ok()) {
        std::printf("! offset 0: cannot read a record file from %s\n", file.c_str());
        return 1;
    }
    DumpResult result;
    if (kind) {
        auto record = kind->make();
        result = DumpRecord(*record, reader);
    } else {
        result = DumpUnknown(reader);
    }
    std::fwrite(result.text.data(), 1, result.text.size(), stdout);
    return result.ok ? 0 : 1;
}
