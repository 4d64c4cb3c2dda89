// The walk keeps, for each folder from the top of the tree down to where it is, the folder's
// name, its identity and the names still to remove in it, but a descriptor only for the
// deepest few: neither the stack nor the open files grow with the depth. Going back up, a
// folder whose descriptor was closed is opened again as ".." of the one below it, and must be
// the very folder that was left there: one moved elsewhere meanwhile stops the walk before a
// name of the folder it came from is removed in its new place.
//
// Every act on an entry goes through a descriptor or a call that follows no link: a link put
// in an entry's place after a look is removed or refused, never followed.
#include "platform/os/tree_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/mode_change.h"
#include "platform/os/race_point.h"

namespace plat {
namespace {

// Descriptors kept open for the deepest folders of the walk; those above are opened again on
// the way back.
constexpr std::size_t kOpenLevels = 16;

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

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
    std::vector<Entry> entries;  // as listed when it was entered
    std::size_t next = 0;        // the first of them still to remove
    bool emptied = true;         // every entry so far is gone
};

class TreeWalk {
public:
    TreeWalk(int top, int limitMs) : top_(top), deadline_(limitMs < 0 ? -1 : NowMs() + limitMs) {}
    ~TreeWalk() {
        for (const Level& level : levels_)
            if (level.fd >= 0) close(level.fd);
    }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    TreeRemoval Remove(const char* name) {
        RemoveEntry(top_, {name, DT_UNKNOWN});
        while (!levels_.empty()) {
            if (deadline_ >= 0 && NowMs() >= deadline_) return {TreeRemoval::kOutOfTime, 0};
            Level& level = levels_.back();
            if (level.next < level.entries.size()) {
                const Entry entry = level.entries[level.next++];
                RemoveEntry(level.fd, entry);
            } else if (!Leave()) {
                return moved_ ? TreeRemoval{TreeRemoval::kMoved, 0}
                              : TreeRemoval{TreeRemoval::kFailed, error_};
            }
        }
        if (error_ != 0) return {TreeRemoval::kFailed, error_};
        return {};
    }

private:
    // The first failure is the one told; the folder it happened in cannot be emptied.
    void Fail(int error) {
        if (error_ == 0) error_ = error;
        if (!levels_.empty()) levels_.back().emptied = false;
    }

    // Removes what is not a folder at once; a folder is entered, to be emptied first. What the
    // listing said is only a guess: the entry may have changed since.
    void RemoveEntry(int folder, const Entry& entry) {
        const char* const name = entry.name.c_str();
        AtRacePoint(RacePoint::kTreeEntry, folder, name);
        if (entry.type != DT_DIR && !Unlink(folder, name)) return;
        AtRacePoint(RacePoint::kTreeFolder, folder, name);
        struct stat info;
        const int fd = OpenWritableFolder(folder, entry.name, info);
        if (fd >= 0) return Enter(fd, entry.name, info);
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
        if (unlinkat(folder, name, 0) == 0 || errno == ENOENT) return false;
        if (errno == EISDIR) return true;
        Fail(errno);
        return false;
    }

    // Opens the folder `name` to be emptied, made the owner's to read and write: a copy of a
    // read-only "default" leaves read-only folders.
    // Its state as opened goes into `info`.
    static int OpenWritableFolder(int folder, const std::string& name, struct stat& info) {
        int fd = openat(folder, name.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            AtRacePoint(RacePoint::kTreeModeChange, folder, name.c_str());
            if (fstat(fd, &info) == 0 && (info.st_mode & 0700) != 0700) ChangeModeOf(fd, 0700);
        } else if (errno == EACCES) {
            fd = OpenUnreadableFolder(folder, name);
        }
        if (fd >= 0 && fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }

    // A folder its user may not read is held without reading (O_PATH), made readable through
    // that hold, and only then opened to be read.
    static int OpenUnreadableFolder(int folder, const std::string& name) {
        const int held =
            openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (held < 0) return -1;
        AtRacePoint(RacePoint::kTreeModeChange, folder, name.c_str());
        const int fd = ChangeModeOf(held, 0700)
                           ? openat(held, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)
                           : -1;
        const int error = errno;
        close(held);
        errno = error;
        return fd;
    }

    // Lists the open folder `fd` and goes down into it.
    void Enter(int fd, const std::string& name, const struct stat& info) {
        Level level;
        level.name = name;
        level.fd = fd;
        if (!ReadEntries(fd, level.entries)) {
            const int error = errno;
            close(fd);
            return Fail(error);
        }
        level.device = info.st_dev;
        level.inode = info.st_ino;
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
        } else if (unlinkat(above, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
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
        } else {
            up.fd = fd;
            return true;
        }
        if (fd >= 0) close(fd);
        return false;
    }

    // The entries of the open folder `fd` but "." and "..", in byte order of their names, read
    // from the descriptor itself: a stream of its own for each folder would cost several calls
    // more per level.
    bool ReadEntries(int fd, std::vector<Entry>& entries) {
        for (;;) {
            const ssize_t n = getdents64(fd, buffer_.data(), buffer_.size());
            if (n < 0) return false;
            if (n == 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer_.data() + at);
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    entries.push_back({std::string(name), entry->d_type});
                at += entry->d_reclen;
            }
        }
        std::sort(entries.begin(), entries.end());
        return true;
    }

    const int top_;
    const std::int64_t deadline_;  // -1 for none
    std::vector<Level> levels_;
    int error_ = 0;
    bool moved_ = false;
    std::vector<char> buffer_ = std::vector<char>(32 * 1024);  // what getdents64 reads
};

}  // namespace

TreeRemoval RemoveTreeAt(int folder, const char* name, int limitMs) {
    TreeWalk walk(folder, limitMs);
    return walk.Remove(name);
}

}  // namespace plat
