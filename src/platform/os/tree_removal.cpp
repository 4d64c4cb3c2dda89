// The walk keeps, for each folder from the top of the tree down to where it is, the folder's
// name, its identity and the names still to remove in it, but a descriptor only for the
// deepest few: neither the stack nor the open files grow with the depth. Going back up, a
// folder whose descriptor was closed is opened again as ".." of the one below it, and must be
// the very folder that was left there: one moved elsewhere meanwhile stops the walk before a
// name of the folder it came from is removed in its new place.
//
// A folder is read a piece at a time, and each piece removed before the next is read: a folder
// of any width costs a bounded amount of memory, and the time given can end its listing too.
// A folder opened again through ".." goes on reading where the walk left it.
//
// Every act on an entry goes through a descriptor or a call that follows no link: a link put
// in an entry's place after a look is removed or refused, never followed.
//
// The walk stays on the file system of the folder that holds the tree: a folder that is the
// root of a mount (or on another device) is looked at through its descriptor before anything
// is changed in it, and kept as it is.
#include "platform/os/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/mode_change.h"
#include "platform/os/race_point.h"

namespace plat {
namespace {

// Descriptors kept open for the deepest folders of the walk; those above are opened again on
// the way back.
constexpr std::size_t kOpenLevels = 16;

// What the walk needs to know of a folder it opened, read through the descriptor itself.
struct FolderState {
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool mountRoot = false;  // where a file system is mounted (bound folders included)
};

bool StateOf(int fd, FolderState& state) {
    struct statx info;
    if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE | STATX_INO,
              &info) != 0)
        return false;
    state.mode = info.stx_mode;
    state.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    state.inode = info.stx_ino;
    // Kernels before 5.8 do not tell; the device alone then tells another file system.
    state.mountRoot = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
                      (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

// What opening a folder to empty it may give besides a descriptor: a folder of another file
// system, left untouched.
constexpr int kOtherFileSystem = -2;

struct Entry {
    std::string name;
    unsigned char type;  // DT_DIR, DT_REG... as the listing tells it; DT_UNKNOWN when it does not
    bool operator<(const Entry& other) const { return name < other.name; }
};

struct Level {
    std::string name;  // its name in the folder above
    dev_t device = 0;
    ino_t inode = 0;
    int fd = -1;                 // -1 once closed to bound the descriptors held
    std::vector<Entry> entries;  // the piece of its listing read last
    std::size_t next = 0;        // the first of them still to remove
    off_t position = 0;          // where the listing goes on, for a descriptor opened again
    bool listed = false;         // its listing is read to the end
    bool emptied = true;         // every entry so far is gone
};

class TreeWalk {
public:
    TreeWalk(int top, const RemovalDeadline& deadline) : top_(top), deadline_(deadline) {}
    ~TreeWalk() {
        for (const Level& level : levels_)
            if (level.fd >= 0) close(level.fd);
    }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    TreeRemoval Remove(const char* name) {
        FolderState top;
        if (!StateOf(top_, top)) return Result(TreeRemoval::kFailed, errno);
        device_ = top.device;
        RemoveEntry(top_, {name, DT_UNKNOWN});
        while (!levels_.empty()) {
            if (deadline_.Passed()) return Result(TreeRemoval::kOutOfTime, 0);
            Level& level = levels_.back();
            if (level.next < level.entries.size()) {
                const Entry entry = level.entries[level.next++];
                RemoveEntry(level.fd, entry);
            } else if (!level.listed) {
                ReadEntries(level);
            } else if (!Leave()) {
                return moved_ ? Result(TreeRemoval::kMoved, 0)
                              : Result(TreeRemoval::kFailed, error_);
            }
        }
        if (error_ != 0) return Result(TreeRemoval::kFailed, error_);
        if (!otherFileSystems_.empty()) return Result(TreeRemoval::kKeptOtherFileSystems, 0);
        return Result(TreeRemoval::kRemoved, 0);
    }

private:
    TreeRemoval Result(TreeRemoval::Outcome outcome, int error) {
        TreeRemoval result;
        result.outcome = outcome;
        result.error = error;
        result.removed = removed_;
        result.otherFileSystems = std::move(otherFileSystems_);
        return result;
    }

    // The first failure is the one told; the folder it happened in cannot be emptied.
    void Fail(int error) {
        if (error_ == 0) error_ = error;
        if (!levels_.empty()) levels_.back().emptied = false;
    }

    // The folder `name` of the deepest folder entered (or the tree itself) is where another
    // file system is mounted: it stays, and so do the folders that hold it.
    void KeepOtherFileSystem(const std::string& name) {
        std::string path;
        for (const Level& level : levels_) path += level.name + '/';
        otherFileSystems_.push_back(path + name);
        if (!levels_.empty()) levels_.back().emptied = false;
    }

    // Removes what is not a folder at once; a folder is entered, to be emptied first. What the
    // listing said is only a guess: the entry may have changed since.
    void RemoveEntry(int folder, const Entry& entry) {
        const char* const name = entry.name.c_str();
        AtRacePoint(RacePoint::kTreeEntry, folder, name);
        if (entry.type != DT_DIR && !Unlink(folder, name)) return;
        AtRacePoint(RacePoint::kTreeFolder, folder, name);
        FolderState state;
        const int fd = OpenWritableFolder(folder, entry.name, state);
        if (fd >= 0) return Enter(fd, entry.name, state);
        if (fd == kOtherFileSystem) return KeepOtherFileSystem(entry.name);
        const int error = errno;
        if (error == ENOENT) return;
        // Listed as a folder, but something else in its place now (a link, a file): it goes as
        // such; a folder there again is left to another try.
        if (entry.type == DT_DIR && (error == ENOTDIR || error == ELOOP)) {
            if (Unlink(folder, name)) Fail(EISDIR);
            return;
        }
        Fail(error);
    }

    // Removes the entry `name` when it is no folder; true when it is one.
    bool Unlink(int folder, const char* name) {
        if (unlinkat(folder, name, 0) == 0) {
            ++removed_;
            return false;
        }
        if (errno == ENOENT) return false;
        if (errno == EISDIR) return true;
        Fail(errno);
        return false;
    }

    // Opens the folder `name` to be emptied, made the owner's to read and write: a copy of a
    // read-only "default" leaves read-only folders. A folder its user may not read is held
    // without reading (O_PATH), made readable through that hold, and only then opened to be
    // read. Either way, a folder of another file system is seen as such before anything in it
    // changes, and left (kOtherFileSystem). Its state as opened goes into `state`.
    int OpenWritableFolder(int folder, const std::string& name, FolderState& state) const {
        int fd = openat(folder, name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const bool readable = fd >= 0;
        if (!readable && errno == EACCES)
            fd = openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        const bool known = StateOf(fd, state);
        if (!known || OnOtherFileSystem(state)) {
            const int error = errno;
            close(fd);
            errno = error;
            return known ? kOtherFileSystem : -1;
        }
        AtRacePoint(RacePoint::kTreeModeChange, folder, name.c_str());
        if (readable) {
            if ((state.mode & 0700) != 0700) ChangeModeOf(fd, 0700);
            return fd;
        }
        const int opened = ChangeModeOf(fd, 0700)
                               ? openat(fd, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)
                               : -1;
        const int error = errno;
        close(fd);
        errno = error;
        return opened;
    }

    bool OnOtherFileSystem(const FolderState& state) const {
        return state.mountRoot || state.device != device_;
    }

    // Goes down into the open folder `fd`; its listing is read as the walk needs it.
    void Enter(int fd, const std::string& name, const FolderState& state) {
        Level level;
        level.name = name;
        level.fd = fd;
        level.device = state.device;
        level.inode = state.inode;
        levels_.push_back(std::move(level));
        if (levels_.size() > kOpenLevels) {
            Level& far = levels_[levels_.size() - 1 - kOpenLevels];
            close(far.fd);
            far.fd = -1;
        }
    }

    // Goes back up from the emptied folder, removing it; false when the folder above cannot
    // be opened again or is no longer where the walk came from (`moved_`).
    bool Leave() {
        Level done = std::move(levels_.back());
        levels_.pop_back();
        int above = top_;
        if (!levels_.empty()) {
            Level& up = levels_.back();
            if (up.fd < 0 && !Reopen(done.fd, up)) {
                close(done.fd);
                return false;
            }
            above = up.fd;
        }
        close(done.fd);
        if (!done.emptied) {
            if (!levels_.empty()) levels_.back().emptied = false;
        } else if (unlinkat(above, done.name.c_str(), AT_REMOVEDIR) == 0) {
            ++removed_;
        } else if (errno != ENOENT) {
            Fail(errno);
        }
        return true;
    }

    // Opens `up` again as ".." of the folder `below`, which must lead back to it.
    bool Reopen(int below, Level& up) {
        const int fd = openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0) {
            Fail(errno);
        } else if (info.st_dev != up.device || info.st_ino != up.inode) {
            moved_ = true;
        } else if (lseek(fd, up.position, SEEK_SET) < 0) {
            Fail(errno);
        } else {
            up.fd = fd;
            return true;
        }
        if (fd >= 0) close(fd);
        return false;
    }

    // The next piece of the listing of `level` (one read of the folder), "." and ".." left out,
    // in byte order of their names; read from the descriptor itself: a stream of its own for
    // each folder would cost several calls more per level.
    void ReadEntries(Level& level) {
        level.entries.clear();
        level.next = 0;
        AtRacePoint(RacePoint::kTreeListing, level.fd, ".");
        const ssize_t n = getdents64(level.fd, buffer_.data(), buffer_.size());
        if (n <= 0) {
            level.listed = true;
            if (n < 0) Fail(errno);
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + at);
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                level.entries.push_back({std::string(name), entry->d_type});
            at += entry->d_reclen;
        }
        std::sort(level.entries.begin(), level.entries.end());
        level.position = lseek(level.fd, 0, SEEK_CUR);
        if (level.position < 0) {
            level.listed = true;
            Fail(errno);
        }
    }

    const int top_;
    const RemovalDeadline& deadline_;
    dev_t device_ = 0;  // of the folder that holds the tree
    std::vector<Level> levels_;
    int error_ = 0;
    bool moved_ = false;
    std::uint64_t removed_ = 0;
    std::vector<std::string> otherFileSystems_;
    std::vector<char> buffer_ = std::vector<char>(32 * 1024);  // what getdents64 reads
};

}  // namespace

RemovalDeadline::RemovalDeadline(int ms)
    : set_(ms >= 0),
      clockMs_(timeGetTime() + static_cast<std::uint32_t>(ms)),
      realMs_(RealMilliseconds() + static_cast<std::uint64_t>(ms)) {}

bool RemovalDeadline::Passed() const {
    return set_ && (TimeReached(timeGetTime(), clockMs_) || RealMilliseconds() >= realMs_);
}

TreeRemoval RemoveTreeAt(int folder, const char* name, const RemovalDeadline& deadline) {
    TreeWalk walk(folder, deadline);
    return walk.Remove(name);
}

}  // namespace plat
