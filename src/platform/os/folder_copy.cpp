// The folder copy walks open folders, source and target alike: each entry is reached from the
// folder it was listed in, never through a path that a link could bend elsewhere; a link in
// the source is followed only by the resolver that keeps beneath the game folder. Every
// source folder is checked by device and inode before it is listed, so a folder mounted
// inside itself, or one the copy made, cannot make the walk endless, and a link to a folder
// that holds the copy or its source is passed over. The walk runs twice: first to measure
// the room the copy takes, which must be free before anything is written, then to copy.
#include "platform/os/folder_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/os/clock.h"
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
// Each piece of a file on the simulated slow disk.
constexpr std::uint32_t kSlowPieceMs = 10;

using FolderId = std::pair<dev_t, ino_t>;

struct CopyState {
    const char* failStep = nullptr;
    const std::function<bool()>* stop = nullptr;
    bool stopped = false;
    bool slow = false;
    bool measuring = false;
    std::uint64_t room = 0;             // bytes the source takes on its disk (measuring)
    std::vector<FolderId> ancestors;    // the source folders being copied, outermost first
    std::vector<FolderId> madeFolders;  // every folder the copy made, `to` included
    std::vector<FolderId> enclosing;    // `from`, `to` and every folder above either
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

FolderId IdOf(const struct stat& info) {
    return {info.st_dev, info.st_ino};
}

bool NoRoom(int error) {
    return error == ENOSPC || error == EDQUOT;
}

bool FailsHere(const char* suffix, const std::string& name, const CopyState& state) {
    return state.failStep && FailStep((std::string(state.failStep) + suffix + name).c_str());
}

// False once the caller has asked the copy to stop; asked often enough that a copy of any
// size ends within a moment of the request.
bool GoesOn(CopyState& state) {
    if (!state.stopped && state.stop && *state.stop && (*state.stop)()) state.stopped = true;
    return !state.stopped;
}

// Before each piece of a file's bytes.
bool NextPiece(CopyState& state) {
    if (state.slow) RealSleep(kSlowPieceMs);
    return GoesOn(state);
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
bool CopyRange(int in, int out, off_t from, off_t end, CopyState& state) {
    std::vector<char>& buffer = state.buffer;
    for (off_t at = from; at < end;) {
        if (!NextPiece(state)) return false;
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
bool CopyBytes(int in, int out, off_t size, CopyState& state) {
    for (off_t at = 0; at < size;) {
        if (!NextPiece(state)) return false;
        const off_t data = lseek(in, at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // nothing but a hole to the end
            return errno == EINVAL && CopyRange(in, out, at, size, state) &&
                   ftruncate(out, size) == 0;
        }
        const off_t hole = lseek(in, data, SEEK_HOLE);
        if (hole < 0) return false;
        if (!CopyRange(in, out, data, std::min(hole, size), state)) return false;
        at = hole;
    }
    return ftruncate(out, size) == 0;
}

// Copies the open regular file `in` into `toFolder` as `name` (its own name there, for the
// fail steps too); `hostPath` is the source entry, for the notes.
bool CopyFile(int in, const struct stat& info, int toFolder, const std::string& name,
              const std::string& hostPath, CopyState& state) {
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
    ok = ok && CopyBytes(in, out.fd, info.st_size, state);
    if (!ok && NoRoom(errno)) state.notes.push_back({FolderCopyNote::kNoRoom, hostPath});
    return ok;
}

bool CopyContents(int from, const std::string& fromPath, int to, int depth, CopyState& state);

// Copies the open source folder `source` into `to` as the folder `name`.
bool CopyFolder(int source, const struct stat& info, int to, const std::string& name,
                const std::string& hostPath, int depth, CopyState& state) {
    if (state.measuring) {
        state.room += static_cast<std::uint64_t>(info.st_blocks) * kStatBlock;
        return CopyContents(source, hostPath, -1, depth + 1, state);
    }
    if (mkdirat(to, name.c_str(), 0777) != 0) {
        if (NoRoom(errno)) state.notes.push_back({FolderCopyNote::kNoRoom, hostPath});
        return false;
    }
    const Fd target{openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat made;
    if (target.fd < 0 || fstat(target.fd, &made) != 0) return false;
    state.madeFolders.push_back(IdOf(made));
    return CopyContents(source, hostPath, target.fd, depth + 1, state);
}

enum class Link { kFollowed, kPassedOver, kUnreadable };

// What the link `hostPath` leads to, into `info`, looked at without opening it (it may be a
// pipe); a link that is not to be followed is passed over with its note.
Link FollowLink(const std::string& hostPath, struct stat& info, CopyState& state) {
    const Fd target{OpenInGameFolder(hostPath, O_PATH)};
    if (target.fd >= 0) return fstat(target.fd, &info) == 0 ? Link::kFollowed : Link::kUnreadable;
    if (errno == EXDEV) {
        state.notes.push_back({FolderCopyNote::kLeadsOutside, hostPath});
    } else if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) {
        state.notes.push_back({FolderCopyNote::kDanglingLink, hostPath});
    } else {
        return Link::kUnreadable;
    }
    return Link::kPassedOver;
}

bool CopyEntry(int from, const std::string& fromPath, int to, const std::string& name, int depth,
               CopyState& state) {
    if (!GoesOn(state)) return false;
    const std::string child = fromPath + "/" + name;
    struct stat info;
    if (fstatat(from, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool link = S_ISLNK(info.st_mode);
    if (link) {
        const Link followed = FollowLink(child, info, state);
        if (followed != Link::kFollowed) return followed == Link::kPassedOver;
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        state.notes.push_back({FolderCopyNote::kNotFileOrFolder, child});
        return true;
    }
    // O_NOFOLLOW: a link put in the entry's place after the folder was listed is not read;
    // a link is opened again by the resolver that keeps beneath the game folder.
    const int flags = O_RDONLY | O_NONBLOCK | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0);
    const Fd source{link ? OpenInGameFolder(child, flags)
                         : openat(from, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC)};
    struct stat opened;
    // What was opened must be what was looked at, not something put in its place since.
    if (source.fd < 0 || fstat(source.fd, &opened) != 0 || IdOf(opened) != IdOf(info) ||
        (opened.st_mode & S_IFMT) != (info.st_mode & S_IFMT))
        return false;
    if (S_ISREG(opened.st_mode)) return CopyFile(source.fd, opened, to, name, child, state);
    const FolderId id = IdOf(opened);
    if (link && (Contains(state.enclosing, id) || Contains(state.ancestors, id) ||
                 Contains(state.madeFolders, id))) {
        state.notes.push_back({FolderCopyNote::kLinkLeadsBack, child});
        return true;
    }
    return CopyFolder(source.fd, opened, to, name, child, depth, state);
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
    const FolderId id = IdOf(source);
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

// The open folder `folder` and every folder above it, up to the root.
void AddFolderAndAbove(int folder, std::vector<FolderId>& ids) {
    int current = openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat info;
    while (current >= 0 && fstat(current, &info) == 0 && !Contains(ids, IdOf(info))) {
        ids.push_back(IdOf(info));
        const int parent = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        close(current);
        current = parent;
    }
    if (current >= 0) close(current);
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
    state.madeFolders.push_back(IdOf(made));
    AddFolderAndAbove(from.fd, state.enclosing);
    AddFolderAndAbove(to.fd, state.enclosing);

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

FolderCopy CopyFolderContents(std::string_view from, std::string_view to, const char* failStep,
                              const std::function<bool()>& stop) {
    CopyState state;
    state.failStep = failStep;
    state.stop = &stop;
    state.slow = failStep && FailStep((std::string(failStep) + "_slow").c_str());
    FolderCopy copy;
    copy.ok = Copy(MapPath(from), MapPath(to), state);
    copy.stopped = state.stopped;
    copy.notes = std::move(state.notes);
    // The copy went round the mapper, whose listings of the folders it filled may be stale.
    ClearPathCache();
    return copy;
}

}  // namespace plat
