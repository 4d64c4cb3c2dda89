#include "platform/os/game_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "platform/os/host_path.h"

namespace plat {
namespace {

// As many links as the kernel itself follows in one path.
constexpr int kMaxLinks = 40;

std::atomic<bool> g_walkOnly{false};
// Set once the kernel has said it has no openat2 (or a filter forbids it).
std::atomic<bool> g_noOpenat2{false};
// What the last refusal on this thread met, for FileErrorText.
thread_local std::string t_refused;
thread_local bool t_refusedLink = false;

// Closes every descriptor it holds when it goes.
class Descriptors {
public:
    ~Descriptors() {
        for (int fd : fds_) close(fd);
    }
    void Push(int fd) { fds_.push_back(fd); }
    void Pop() {
        close(fds_.back());
        fds_.pop_back();
    }
    int Top() const { return fds_.back(); }
    std::size_t Size() const { return fds_.size(); }
    int Release() {
        const int fd = fds_.back();
        fds_.pop_back();
        return fd;
    }

private:
    std::vector<int> fds_;
};

void Split(std::string_view path, std::deque<std::string>& names, bool front) {
    std::vector<std::string> parts;
    for (std::size_t pos = 0; pos <= path.size();) {
        std::size_t end = path.find('/', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    if (front) {
        names.insert(names.begin(), parts.begin(), parts.end());
    } else {
        names.insert(names.end(), parts.begin(), parts.end());
    }
}

std::string Joined(const std::vector<std::string>& names, std::string_view last) {
    std::string path;
    for (const std::string& name : names) path += name + "/";
    return path + std::string(last);
}

int Refuse(std::string what, bool link) {
    t_refused = std::move(what);
    t_refusedLink = link;
    errno = EXDEV;
    return -1;
}

// The target of the link `name` in `folder`; false when it is no link.
bool ReadLink(int folder, const std::string& name, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The rest of an absolute link target after the game folder, or false when it lies
// elsewhere.
bool InsideByText(const std::string& gameFolder, std::string_view target, std::string& rest) {
    if (gameFolder == "/") {
        rest = std::string(target.substr(1));
        return true;
    }
    if (target == gameFolder) {
        rest.clear();
        return true;
    }
    if (target.size() > gameFolder.size() &&
        target.compare(0, gameFolder.size(), gameFolder) == 0 && target[gameFolder.size()] == '/') {
        rest = std::string(target.substr(gameFolder.size() + 1));
        return true;
    }
    return false;
}

// Opens the folder the relative path names from `root`, one name at a time, never above
// `root`: "." is passed over, ".." goes back to the folder it came from (a refusal at the
// game folder itself), and a link's target takes the link's place among the names still to
// go. The folders entered are the real parents of one another, so ".." after a link is the
// parent of where the link led, as the kernel reads it. With `lastFlags` (not -1) the last
// name may be a file too, and what it names is opened with those flags.
int Walk(int root, std::string_view relative, int lastFlags) {
    std::deque<std::string> names;
    Split(relative, names, false);
    Descriptors stack;
    std::vector<std::string> at;  // the names of the folders entered, for the refusal
    const int start = openat(root, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (start < 0) return -1;
    stack.Push(start);
    int links = 0;
    std::string lastLink;    // a ".." that leaves is the last link's doing, when one was followed
    std::string gameFolder;  // read only for an absolute link
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            if (stack.Size() == 1) {
                return links == 0 ? Refuse(std::string(relative), false)
                                  : Refuse(std::move(lastLink), true);
            }
            stack.Pop();
            at.pop_back();
            continue;
        }
        const int fd = openat(stack.Top(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat info;
        if (fstat(fd, &info) != 0) {
            const int error = errno;
            close(fd);
            errno = error;
            return -1;
        }
        if (S_ISDIR(info.st_mode)) {
            stack.Push(fd);
            at.push_back(name);
            continue;
        }
        close(fd);
        if (!S_ISLNK(info.st_mode) && lastFlags != -1 && names.empty())
            return openat(stack.Top(), name.c_str(), lastFlags | O_NOFOLLOW | O_CLOEXEC);
        std::string target;
        if (!S_ISLNK(info.st_mode) || !ReadLink(stack.Top(), name, target)) {
            errno = ENOTDIR;
            return -1;
        }
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return -1;
        }
        lastLink = Joined(at, name);
        if (!target.empty() && target.front() == '/') {
            if (gameFolder.empty()) gameFolder = CurrentDirectory();
            std::string rest;
            if (gameFolder.empty() || !InsideByText(gameFolder, target, rest))
                return Refuse(std::move(lastLink), true);
            while (stack.Size() > 1) stack.Pop();
            at.clear();
            Split(rest, names, true);
        } else {
            Split(target, names, true);
        }
    }
    const int folder = stack.Release();
    if (lastFlags == -1 || (lastFlags & O_PATH)) return folder;
    const int opened = openat(folder, ".", lastFlags | O_CLOEXEC);
    const int error = errno;
    close(folder);
    errno = error;
    return opened;
}

// A folder (O_PATH) when `lastFlags` is -1; otherwise whatever the path names, opened so.
int OpenBeneath(int root, const std::string& relative, int lastFlags) {
    if (!g_walkOnly && !g_noOpenat2) {
        open_how how{};
        how.flags = lastFlags == -1 ? O_PATH | O_DIRECTORY | O_CLOEXEC
                                    : static_cast<unsigned>(lastFlags | O_CLOEXEC);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
        const char* path = relative.empty() ? "." : relative.c_str();
        const long fd = syscall(SYS_openat2, root, path, &how, sizeof how);
        if (fd >= 0) return static_cast<int>(fd);
        if (errno == ENOSYS || errno == EPERM || errno == E2BIG) g_noOpenat2 = true;
        // Any other failure is the walk's to tell: an absolute link that stays inside is
        // followed by it, and a refusal names the link.
    }
    return Walk(root, relative, lastFlags);
}

// Opens the folder `folderPath` (a host path, "" for the current folder), or with
// `lastFlags` whatever it names: beneath the game folder, or as its text says when that
// names a place outside it.
int OpenFolder(std::string_view folderPath, int lastFlags = -1) {
    std::string relative(folderPath);
    if (!relative.empty() && relative.front() == '/') {
        const std::string gameFolder = CurrentDirectory();
        std::string rest;
        if (gameFolder.empty() || !InsideByText(gameFolder, relative, rest))
            return open(relative.c_str(),
                        lastFlags == -1 ? O_PATH | O_DIRECTORY | O_CLOEXEC : lastFlags | O_CLOEXEC);
        relative = std::move(rest);
    }
    const int root = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return -1;
    const int fd = OpenBeneath(root, relative, lastFlags);
    const int error = errno;
    close(root);
    errno = error;
    return fd;
}

}  // namespace

FolderPlace::~FolderPlace() {
    if (folder_ >= 0) close(folder_);
}

FolderPlace::FolderPlace(FolderPlace&& other) noexcept
    : folder_(std::exchange(other.folder_, -1)), name_(std::move(other.name_)) {}

FolderPlace& FolderPlace::operator=(FolderPlace&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0) close(folder_);
        folder_ = std::exchange(other.folder_, -1);
        name_ = std::move(other.name_);
    }
    return *this;
}

FolderPlace PlaceInGameFolder(std::string_view hostPath) {
    std::string_view path = hostPath;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? std::string_view()
                                    : slash == 0                    ? path.substr(0, 1)
                                                                    : path.substr(0, slash);
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Appended rather than assigned from a literal, which GCC 12 at -O3 takes for an
    // overlapping copy (-Wrestrict).
    if (name.empty()) name += '.';
    // The parent of the folder reached is not the folder's to name.
    if (name == "..") {
        Refuse(std::string(hostPath), false);
        return {};
    }
    const int fd = OpenFolder(folder);
    if (fd < 0) return {};
    return FolderPlace(fd, std::move(name));
}

int OpenFolderInGameFolder(std::string_view hostPath, int flags) {
    return OpenInGameFolder(hostPath, flags | O_DIRECTORY);
}

int OpenInGameFolder(std::string_view hostPath, int flags) {
    return OpenFolder(hostPath, flags);
}

std::string FileErrorText(int error) {
    if (error != EXDEV) return std::strerror(error);
    if (t_refusedLink) return "the symbolic link " + t_refused + " leads out of the game folder";
    return t_refused + " leads out of the game folder";
}

void ResolveByWalkOnly(bool walk) {
    g_walkOnly = walk;
}

}  // namespace plat
