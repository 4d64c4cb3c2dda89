// Program paths to host paths. Game data made on Windows names its files in any case
// ("BMP\Title.bmp" for bmp/title.BMP), so each component that is not found as spelled is
// looked up without regard to ASCII case in a listing of its folder. Listings are cached
// per folder (by device and inode, so relative and absolute spellings share one and a
// change of the current folder cannot mix two up) and trusted while the folder's
// modification time is unchanged; the program's own creates, renames and removes drop the
// listing of the folder they touch, because a change inside one timestamp tick would not
// move the time.
#include "platform/os/host_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/cp932.h"
#include "platform/os/folder_list.h"
#include "platform/os/game_folder.h"
#include "platform/os/mode_change.h"
#include "platform/os/race_point.h"
#include "platform/os/tree_removal.h"

namespace plat {
namespace {

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct FolderKey {
    dev_t device;
    ino_t inode;
    bool operator<(const FolderKey& other) const {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

struct Listing {
    timespec modified{};
    timespec listedAt{};
    std::uint64_t scope = 0;  // the ListingScope it was read in, 0 for none
    // Folded name -> names in the folder that fold to it, sorted, so that the choice among
    // names differing only in case is the same on every run.
    std::map<std::string, std::vector<std::string>> names;
};

// Timestamps on some file systems (FAT on removable media) step by two seconds. A listing
// read that soon after the folder's last change may have missed a change that left the
// time as it was, so a miss in such a listing reads the folder again.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;

std::int64_t Nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += name;
    return path;
}

bool EntryExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

std::atomic<std::uint64_t> g_listingReads{0};
std::atomic<std::uint64_t> g_lastScope{0};
thread_local std::uint64_t t_scope = 0;

std::optional<Listing> ReadListing(const std::string& folder, const struct stat& info) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return std::nullopt;
    ++g_listingReads;
    Listing listing;
    listing.scope = t_scope;
    listing.modified = info.st_mtim;
    clock_gettime(CLOCK_REALTIME, &listing.listedAt);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        listing.names[FoldCase(name)].emplace_back(name);
    }
    closedir(dir);
    for (auto& [folded, spellings] : listing.names) std::sort(spellings.begin(), spellings.end());
    return listing;
}

class FolderCache {
public:
    // The existing name in `folder` that equals `name` but for ASCII case.
    std::optional<std::string> Find(const std::string& folder, std::string_view name) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
        const FolderKey key{info.st_dev, info.st_ino};
        const std::string folded = FoldCase(name);

        std::uint64_t generation;
        std::optional<std::string> cached;
        {
            std::lock_guard lock(mutex_);
            generation = generation_;
            auto it = folders_.find(key);
            if (it != folders_.end() && SameTime(it->second.modified, info.st_mtim)) {
                cached = Lookup(it->second, folded);
                const bool racy =
                    Nanoseconds(it->second.listedAt) - Nanoseconds(it->second.modified) <
                    kRacyWindowNs;
                const bool readInThisScope = t_scope != 0 && it->second.scope == t_scope;
                if (!racy || readInThisScope) return cached;
            }
        }
        // A racy listing is believed only when what it names is still there.
        if (cached && EntryExists(Join(folder, *cached))) return cached;

        // Read outside the lock; a listing read while the program changed the folder is
        // not kept, as it may predate the change.
        std::optional<Listing> listing = ReadListing(folder, info);
        if (!listing) return std::nullopt;
        std::optional<std::string> found = Lookup(*listing, folded);
        std::lock_guard lock(mutex_);
        if (generation == generation_) folders_[key] = std::move(*listing);
        return found;
    }

    void Forget(const std::string& folder) {
        struct stat info;
        const bool found = stat(folder.c_str(), &info) == 0;
        std::lock_guard lock(mutex_);
        ++generation_;
        if (found) folders_.erase(FolderKey{info.st_dev, info.st_ino});
    }

    void Clear() {
        std::lock_guard lock(mutex_);
        ++generation_;
        folders_.clear();
    }

private:
    static std::optional<std::string> Lookup(const Listing& listing, const std::string& folded) {
        auto it = listing.names.find(folded);
        if (it == listing.names.end() || it->second.empty()) return std::nullopt;
        return it->second.front();
    }

    std::mutex mutex_;
    std::uint64_t generation_ = 0;
    std::map<FolderKey, Listing> folders_;
};

FolderCache& Cache() {
    static FolderCache cache;
    return cache;
}

// The folder holding the last component of a host path, in a form stat accepts.
std::string ParentFolder(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    const std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Where the last component of a path begins (trailing separators are not part of it).
std::size_t LastComponentStart(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

// fopen's modes without the Windows run-time's extras: 't' (text), 'c'/'n' (commit) and
// ",ccs=..." mean nothing here.
std::optional<std::string> HostMode(const char* mode) {
    if (!mode) return std::nullopt;
    std::string host;
    for (const char* p = mode; *p && *p != ','; ++p) {
        if (*p == 'r' || *p == 'w' || *p == 'a' || *p == '+' || *p == 'b' || *p == 'x') host += *p;
    }
    if (host.empty() || (host[0] != 'r' && host[0] != 'w' && host[0] != 'a')) return std::nullopt;
    return host;
}

// Renames to a name that must not exist, on any file system.
bool RenameNoReplace(const FolderPlace& from, const FolderPlace& to) {
    if (renameat2(from.folder(), from.name(), to.folder(), to.name(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: look first. rename itself never replaces
    // a file by a folder, nor a folder that holds anything.
    struct stat existing;
    if (fstatat(to.folder(), to.name(), &existing, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return renameat(from.folder(), from.name(), to.folder(), to.name()) == 0;
}

// The stream of a file opened without waiting (O_NONBLOCK), once it is known to be a regular
// file: anything else is closed and refused (errno EINVAL), and so is a failed open (fd < 0).
// A file opened to be written must have no other name (errno EMLINK otherwise): a hard link
// put in its place would lead the writes into a file elsewhere. `truncate` empties it only
// then, so that a pipe or a link put in its place after a look is refused before anything is
// done to it. Reads and writes wait again as usual.
std::FILE* StreamOfRegularFile(int fd, const char* mode, bool truncate, bool writing) {
    if (fd < 0) return nullptr;
    struct stat info;
    const int flags = fcntl(fd, F_GETFL);
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    const bool shared = regular && writing && info.st_nlink > 1;
    if (!regular || shared || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (truncate && ftruncate(fd, 0) != 0)) {
        close(fd);
        errno = shared ? EMLINK : EINVAL;
        return nullptr;
    }
    std::FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

// Opens an existing file for reading ("r" modes; "+" for update too); null for a folder, a
// pipe or a device, without waiting on a pipe that has no writer.
std::FILE* OpenRegularFile(const std::string& hostPath, const char* mode) {
    // A pipe would block the open itself until a writer came, and a device could feed a
    // read without end: the open does not wait, and anything but a regular file is refused
    // before a byte is read.
    if (!std::strchr(mode, '+')) {
        return StreamOfRegularFile(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), mode,
                                   false, false);
    }
    // A file opened for update is written: never through a link, symbolic or hard, which
    // could lead anywhere the user may write, and only beneath the game folder.
    const FolderPlace place = PlaceInGameFolder(hostPath);
    if (!place) return nullptr;
    return StreamOfRegularFile(
        openat(place.folder(), place.name(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC), mode,
        false, true);
}

// Opens a file the program writes ("w" and "a" modes; "x" for one that must not exist yet):
// the program's own regular file in its folder, beneath the game folder. A symbolic link in
// its place is replaced, as a save's rename replaces it, so that what it points to is never
// written; so is a file that another name shares (a hard link), so that the other name keeps
// its content as it was. A folder, a pipe or a device is refused, and the open never waits on
// a pipe that has no reader.
std::FILE* OpenForWriting(const std::string& hostPath, const std::string& mode) {
    const FolderPlace place = PlaceInGameFolder(hostPath);
    if (!place) return nullptr;
    const bool exclusive = mode.find('x') != std::string::npos;
    const bool truncate = mode[0] == 'w';
    struct stat info;
    if (!exclusive && fstatat(place.folder(), place.name(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        const bool shared = S_ISREG(info.st_mode) && info.st_nlink > 1;
        if (S_ISLNK(info.st_mode) || shared) {
            if (unlinkat(place.folder(), place.name(), 0) != 0) return nullptr;
        } else if (!S_ISREG(info.st_mode)) {
            errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
            return nullptr;
        }
    }
    AtRacePoint(RacePoint::kWriteTarget, place.folder(), place.name());
    int flags = (mode.find('+') != std::string::npos ? O_RDWR : O_WRONLY) | O_CREAT | O_NOFOLLOW |
                O_NONBLOCK | O_CLOEXEC;
    if (exclusive) flags |= O_EXCL;
    if (mode[0] == 'a') flags |= O_APPEND;
    std::string streamMode = mode;
    std::erase(streamMode, 'x');
    return StreamOfRegularFile(openat(place.folder(), place.name(), flags, 0666),
                               streamMode.c_str(), truncate, true);
}

// Six letters or digits from the system's random source.
std::string RandomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(now.tv_nsec >> (i * 5));
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

std::string MapPath(std::string_view path) {
    // The program's strings end at their first zero byte, as the Windows calls read them.
    path = path.substr(0, path.find('\0'));
    std::string host = Cp932ToUtf8(path);
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    const bool absolute = !host.empty() && host.front() == '/';
    const bool folderForm = host.size() > 1 && host.back() == '/';

    // Windows settles "." and ".." on the text of the path before it looks at the disk
    // ("missing\..\x" is "x"), and it reads doubled separators as one; so does the mapper.
    std::vector<std::string_view> components;
    for (std::size_t pos = 0; pos <= host.size();) {
        std::size_t end = host.find('/', pos);
        if (end == std::string::npos) end = host.size();
        const std::string_view component = std::string_view(host).substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (!components.empty() && components.back() != "..") {
                components.pop_back();
            } else if (!absolute) {
                components.push_back(component);  // above the current folder
            }
            continue;
        }
        components.push_back(component);
    }

    std::string out = absolute ? "/" : "";
    bool resolving = true;  // false once a component is missing: the rest keep their spelling
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string_view component = components[i];
        if (i > 0) out += '/';
        const std::size_t folderLength = out.size();
        out += component;
        if (!resolving || component == ".." || EntryExists(out)) continue;
        const std::string folder = folderLength == 0 ? "." : out.substr(0, folderLength);
        out.resize(folderLength);
        if (std::optional<std::string> existing = Cache().Find(folder, component)) {
            out += *existing;
        } else {
            out += component;
            resolving = false;
        }
    }
    if (components.empty() && !absolute && !host.empty()) return ".";
    if (folderForm && !components.empty()) out += '/';
    return out;
}

std::FILE* FileOpen(std::string_view path, const char* mode) {
    const std::optional<std::string> hostMode = HostMode(mode);
    if (!hostMode) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string host = MapPath(path);
    if ((*hostMode)[0] == 'r') return OpenRegularFile(host, hostMode->c_str());
    // Any open for writing may create the file, or replace a link by it.
    std::FILE* file = OpenForWriting(host, *hostMode);
    if (file) Cache().Forget(ParentFolder(host));
    return file;
}

std::FILE* HostFileOpenForRead(const std::string& hostPath) {
    return OpenRegularFile(hostPath, "rb");
}

FileIdentity IdentityOf(std::FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0) return {};
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

std::uint64_t OpenFileSize(std::FILE* file) {
    struct stat info;
    if (!file || fstat(fileno(file), &info) != 0 || info.st_size <= 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool FileExists(std::string_view path) {
    struct stat info;
    return stat(MapPath(path).c_str(), &info) == 0;
}

bool IsDirectory(std::string_view path) {
    struct stat info;
    return stat(MapPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectory(std::string_view path) {
    const std::string host = MapPath(path);
    const FolderPlace place = PlaceInGameFolder(host);
    if (!place || mkdirat(place.folder(), place.name(), 0777) != 0) return false;
    Cache().Forget(ParentFolder(host));
    return true;
}

bool DeleteFile(std::string_view path) {
    const std::string host = MapPath(path);
    const FolderPlace place = PlaceInGameFolder(host);
    struct stat info;
    // Folders are not files, as on Windows.
    if (!place || fstatat(place.folder(), place.name(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(info.st_mode) || unlinkat(place.folder(), place.name(), 0) != 0)
        return false;
    Cache().Forget(ParentFolder(host));
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    const std::string source = MapPath(from);
    std::string target = MapPath(to);
    struct stat sourceInfo;
    struct stat targetInfo;
    if (lstat(source.c_str(), &sourceInfo) != 0) return false;
    // Renaming a file to its own name in another case: the mapper finds the file itself as
    // the target, so the last component is spelled as asked instead.
    if (lstat(target.c_str(), &targetInfo) == 0 && targetInfo.st_dev == sourceInfo.st_dev &&
        targetInfo.st_ino == sourceInfo.st_ino) {
        std::string asked = Cp932ToUtf8(to.substr(0, to.find('\0')));
        for (char& c : asked) {
            if (c == '\\') c = '/';
        }
        const std::size_t askedStart = LastComponentStart(asked);
        const std::size_t targetStart = LastComponentStart(target);
        const std::string_view askedName = std::string_view(asked).substr(askedStart);
        const std::string_view targetName = std::string_view(target).substr(targetStart);
        if (FoldCase(askedName) == FoldCase(targetName))
            target = target.substr(0, targetStart) + std::string(askedName);
    }
    const FolderPlace sourcePlace = PlaceInGameFolder(source);
    if (!sourcePlace) return false;
    const FolderPlace targetPlace = PlaceInGameFolder(target);
    if (!targetPlace || renameat(sourcePlace.folder(), sourcePlace.name(), targetPlace.folder(),
                                 targetPlace.name()) != 0)
        return false;
    Cache().Forget(ParentFolder(source));
    Cache().Forget(ParentFolder(target));
    return true;
}

bool IsRegularFile(std::string_view path) {
    struct stat info;
    return stat(MapPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string CreateUniqueDirectory(std::string_view stem) {
    // The stem's folder is mapped, its new name spelled as asked.
    const std::size_t nameStart = stem.find_last_of("\\/") + 1;
    const std::string folder = nameStart > 0 ? MapPath(stem.substr(0, nameStart)) : std::string();
    const std::string name = Cp932ToUtf8(stem.substr(nameStart));
    const FolderPlace place = PlaceInGameFolder(folder + name);
    if (!place) return std::string();
    // As many tries as a name taken by chance could ever need.
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        const std::string suffix = RandomSuffix();
        if (mkdirat(place.folder(), (name + suffix).c_str(), 0700) == 0) {
            Cache().Forget(ParentFolder(folder + name));
            return std::string(stem) + suffix;
        }
        if (errno != EEXIST) break;
    }
    return std::string();
}

bool CopyPermissions(std::string_view from, std::string_view to) {
    struct stat source;
    if (stat(MapPath(from).c_str(), &source) != 0) return false;
    // Changed through a descriptor: a link met on the way, or put in the target's place, is
    // followed only as far as it stays beneath the game folder. A folder is opened to be read,
    // which changes a mode on any kernel without /proc; anything else, or a folder its user
    // may not read, is held without opening it.
    const std::string target = MapPath(to);
    int fd = OpenInGameFolder(target, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
    if (fd < 0 && (errno == ENOTDIR || errno == EACCES)) fd = OpenInGameFolder(target, O_PATH);
    if (fd < 0) return false;
    AtRacePoint(RacePoint::kPermissionsTarget, AT_FDCWD, target.c_str());
    const bool changed = ChangeModeOf(fd, source.st_mode & 0777);
    close(fd);
    return changed;
}

bool MoveFileNoReplace(std::string_view from, std::string_view to) {
    const std::string source = MapPath(from);
    const std::string target = MapPath(to);
    const FolderPlace sourcePlace = PlaceInGameFolder(source);
    if (!sourcePlace) return false;
    const FolderPlace targetPlace = PlaceInGameFolder(target);
    if (!targetPlace || !RenameNoReplace(sourcePlace, targetPlace)) return false;
    Cache().Forget(ParentFolder(source));
    Cache().Forget(ParentFolder(target));
    return true;
}

TreeRemoval RemoveDirectoryTree(std::string_view path, const RemovalDeadline& deadline) {
    const std::string host = MapPath(path);
    const FolderPlace place = PlaceInGameFolder(host);
    if (!place) {
        TreeRemoval refused;
        refused.outcome = TreeRemoval::kFailed;
        refused.error = errno;
        return refused;
    }
    TreeRemoval removed = RemoveTreeAt(place.folder(), place.name(), deadline);
    Cache().Forget(ParentFolder(host));
    return removed;
}

std::string CurrentDirectory() {
    std::string folder(256, '\0');
    while (getcwd(folder.data(), folder.size() + 1) == nullptr) {
        if (errno != ERANGE) return std::string();
        folder.resize(folder.size() * 2);
    }
    folder.resize(std::char_traits<char>::length(folder.c_str()));
    return folder;
}

ListingScope::ListingScope() : outer_(t_scope) {
    t_scope = ++g_lastScope;
}

ListingScope::~ListingScope() {
    t_scope = outer_;
}

std::uint64_t ListingReads() {
    return g_listingReads.load();
}

void ClearPathCache() {
    Cache().Clear();
}

}  // namespace plat
