// The folder copy walks open folders, source and target alike: each entry is reached from the
// folder it was listed in, never through a path that a link could bend elsewhere. Every
// source folder is checked by device and inode before it is listed, so a folder mounted
// inside itself, or one the copy made, cannot make the walk endless. The walk runs twice:
// first to measure the room the copy takes, which must be free before anything is written,
// then to copy.
#include "platform/os/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/os/folder_list.h"
#include "platform/os/game_folder.h"
#include "platform/os/host_path.h"
#include "platform/seams/seams.h"

namespace plat {
namespace {

// Folder nesting deeper than this ends the copy.
constexpr int kMaxCopyDepth = 64;
constexpr std::size_t kCopyChunk = 64 * 1024;
// st_blocks counts in these, whatever the file system's own block.
constexpr std::uint64_t kStatBlock = 512;

using FolderId = std::pair<dev_t, ino_t>;

struct CopyState {
    const char* failStep = nullptr;
    bool measuring = false;
    std::uint64_t room = 0;             // bytes the source takes on its disk (measuring)
    std::vector<FolderId> ancestors;    // the source folders being copied, outermost first
    std::vector<FolderId> madeFolders;  // every folder the copy made, `to` included
    std::vector<char> buffer = std::vector<char>(kCopyChunk);
    std::vector<FolderCopyNote> notes;
};

// Closes a descriptor when it goes.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

bool Contains(const std::vector<FolderId>& ids, const FolderId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool NoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

bool FailsHere(const char* suffix, const std::string& name, const CopyState& state) {
    return state.failStep && FailStep((std::string(state.failStep) + suffix + name).c_str());
}

bool WriteAll(int out, const char* bytes, std::size_t n, off_t at) {
    for (std::size_t done = 0; done < n;) {
        const ssize_t w = pwrite(out, bytes + done, n - done, at + static_cast<off_t>(done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Copies the bytes from `from` to `end` of `in` to the same places of `out`.
bool CopyRange(int in, int out, off_t from, off_t end, std::vector<char>& buffer) {
    for (off_t at = from; at < end;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<off_t>(end - at, static_cast<off_t>(buffer.size())));
        const ssize_t n = pread(in, buffer.data(), want, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;  // the file shrank meanwhile
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(n), at)) return false;
        at += n;
    }
    return true;
}

// Copies a file of `size` bytes keeping its holes holes: only the parts that hold data are
// written, and the length is set at the end, so a sparse file takes no more room in the copy
// than in the source. A file system that cannot tell its holes has the whole file copied.
bool CopyBytes(int in, int out, off_t size, std::vector<char>& buffer) {
    for (off_t at = 0; at < size;) {
        const off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole to the end
            return errno == EINVAL && CopyRange(in, out, at, size, buffer) &&
                   ftruncate(out, size) == 0;
        }
        const off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) return false;
        if (!CopyRange(in, out, data, std::min(hole, size), buffer)) return false;
        at = hole;
    }
    return ftruncate(out, size) == 0;
}

// `name` is the file's own name, for the fail steps; `hostPath` is its path, for the notes.
bool CopyFile(int fromFolder, int toFolder, const std::string& name, const std::string& hostPath,
              CopyState& state) {
    // O_NOFOLLOW: a link put in the file's place after the folder was listed is not read.
    const Fd in{openat(fromFolder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (in.fd < 0) return false;
    struct stat info;
    if (fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (state.measuring) {
        state.room += static_cast<std::uint64_t>(info.st_blocks) * kStatBlock;
        return true;
    }
    const Fd out{openat(toFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666)};
    if (out.fd < 0) {
        if (NoRoom(errno)) state.notes.push_back({FolderCopyNote::kNoRoom, hostPath});
        return false;
    }
    errno = 0;
    bool ok = !FailsHere(" ", name, state);
    if (ok && FailsHere("_full ", name, state)) {
        errno = ENOSPC;
        ok = false;
    }
    ok = ok && CopyBytes(in.fd, out.fd, info.st_size, state.buffer);
    if (!ok && NoRoom(errno)) state.notes.push_back({FolderCopyNote::kNoRoom, hostPath});
    return ok;
}

bool CopyContents(int from, const std::string& fromPath, int to, int depth, CopyState& state);

bool CopyEntry(int from, const std::string& fromPath, int to, const std::string& name, int depth,
               CopyState& state) {
    const std::string child = fromPath + "/" + name;
    struct stat info;
    if (fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(info.st_mode)) {
        state.notes.push_back({FolderCopyNote::kSymbolicLink, child});
        return true;
    }
    if (S_ISREG(info.st_mode)) return CopyFile(from, to, name, child, state);
    if (!S_ISDIR(info.st_mode)) {
        state.notes.push_back({FolderCopyNote::kNotFileOrFolder, child});
        return true;
    }
    const Fd source{openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (source.fd < 0) return false;
    if (state.measuring) {
        state.room += static_cast<std::uint64_t>(info.st_blocks) * kStatBlock;
        return CopyContents(source.fd, child, -1, depth + 1, state);
    }
    if (mkdirat(to, name.c_str(), 0777) != 0) {
        if (NoRoom(errno)) state.notes.push_back({FolderCopyNote::kNoRoom, child});
        return false;
    }
    const Fd target{openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat made;
    if (target.fd < 0 || fstat(target.fd, &made) != 0) return false;
    state.madeFolders.emplace_back(made.st_dev, made.st_ino);
    return CopyContents(source.fd, child, target.fd, depth + 1, state);
}

// Copies what the open folder `from` holds into the open folder `to`; false, with a note
// where the reason is the copy's own, when it must not or cannot be copied.
bool CopyContents(int from, const std::string& fromPath, int to, int depth, CopyState& state) {
    if (depth > kMaxCopyDepth) {
        state.notes.push_back({FolderCopyNote::kNestedTooDeep, fromPath});
        return false;
    }
    struct stat source;
    if (fstat(from, &source) != 0) return false;
    const FolderId id{source.st_dev, source.st_ino};
    if (Contains(state.ancestors, id) || Contains(state.madeFolders, id)) {
        state.notes.push_back({FolderCopyNote::kLeadsBack, fromPath});
        return false;
    }
    std::vector<std::string> names;
    if (!ListNamesAt(dup(from), names)) return false;
    state.ancestors.push_back(id);
    bool ok = true;
    for (const std::string& name : names) {
        ok = CopyEntry(from, fromPath, to, name, depth, state);
        if (!ok) break;
    }
    state.ancestors.pop_back();
    return ok;
}

// The bytes free to the user on the disk of the open folder `fd`.
std::uint64_t FreeRoom(int fd) {
    struct statvfs disk;
    if (fstatvfs(fd, &disk) != 0) return UINT64_MAX;  // unknown: the copy itself will tell
    return static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
}

bool Copy(const std::string& source, const std::string& target, CopyState& state) {
    // `from` itself may be a link, but only to a folder inside the game folder: a game's
    // "default" that leads elsewhere would copy whatever the user can read into "data".
    const Fd from{OpenFolderInGameFolder(source, O_RDONLY)};
    if (from.fd < 0) {
        if (errno == EXDEV) state.notes.push_back({FolderCopyNote::kLeadsOutside, source});
        return false;
    }
    const Fd to{OpenFolderInGameFolder(target, O_RDONLY)};
    struct stat made;
    if (to.fd < 0 || fstat(to.fd, &made) != 0) return false;
    state.madeFolders.emplace_back(made.st_dev, made.st_ino);

    state.measuring = true;
    if (!CopyContents(from.fd, source, to.fd, 0, state)) return false;
    state.measuring = false;
    if (state.room > FreeRoom(to.fd) ||
        (state.failStep && FailStep((std::string(state.failStep) + "_full").c_str()))) {
        state.notes.push_back({FolderCopyNote::kNoRoom, source});
        return false;
    }
    // The measuring walk met every note the copy will meet again.
    state.notes.clear();
    return CopyContents(from.fd, source, to.fd, 0, state);
}

}  // namespace

FolderCopy CopyFolderContents(std::string_view from, std::string_view to, const char* failStep) {
    CopyState state;
    state.failStep = failStep;
    FolderCopy copy;
    copy.ok = Copy(MapPath(from), MapPath(to), state);
    copy.notes = std::move(state.notes);
    // The copy went round the mapper, whose listings of the folders it filled may be stale.
    ClearPathCache();
    return copy;
}

}  // namespace plat
