// The game folder (the current folder the player started in) bounds what the player writes,
// makes and removes. A game unpacked from an archive may bring symbolic links in the places
// of its folders; one that stays inside the game folder is followed, one that leads out of
// it is refused, so that no save, folder or clean-up ever lands elsewhere. Reading is not
// bounded: a game may link the data it reads.
//
// The kernel resolves beneath a folder by itself where it can (openat2 with
// RESOLVE_BENEATH); elsewhere, and for an absolute link whose target lies inside, the path
// is walked one name at a time from a descriptor of the game folder.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The folder holding the last name of a host path, open (an O_PATH descriptor), and that
// name. A path the program names outside the game folder by its own text (an absolute path
// a person chose) is its choice, and its folder is opened as the path says.
class FolderPlace {
public:
    FolderPlace() = default;
    FolderPlace(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~FolderPlace();
    FolderPlace(FolderPlace&& other) noexcept;
    FolderPlace& operator=(FolderPlace&& other) noexcept;
    FolderPlace(const FolderPlace&) = delete;
    FolderPlace& operator=(const FolderPlace&) = delete;

    explicit operator bool() const { return folder_ >= 0; }
    int folder() const { return folder_; }
    const char* name() const { return name_.c_str(); }

private:
    int folder_ = -1;
    std::string name_;
};

// The place of `hostPath`'s last name, every folder above it resolved beneath the game
// folder. When that cannot be, the place is empty and errno tells why: EXDEV when a link (or
// "..") leads out of the game folder (FileErrorText then names it).
FolderPlace PlaceInGameFolder(std::string_view hostPath);

// Opens the folder `hostPath` itself, resolved as above with its last name followed too when
// it is a link that stays inside; `flags` adds to O_DIRECTORY|O_CLOEXEC (O_PATH or O_RDONLY).
// -1 with errno as above.
int OpenFolderInGameFolder(std::string_view hostPath, int flags);

// Opens the file or folder `hostPath` names, with `flags` (O_RDONLY, O_PATH...; O_CLOEXEC
// added), every link on the way followed, the last name's too, as long as each stays beneath
// the game folder; -1 with errno as above.
int OpenInGameFolder(std::string_view hostPath, int flags);

// The words for the errno of a failed file operation: for EXDEV, the link that leads out of
// the game folder, as the last refusal on this thread met it.
std::string FileErrorText(int error);

// Tests: resolve by the walk alone, as on a kernel without openat2.
void ResolveByWalkOnly(bool walk);

}  // namespace plat
