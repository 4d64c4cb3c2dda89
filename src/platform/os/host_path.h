// Paths stay in Windows form inside the program (CP932 bytes, '\' separators), as the
// data stores them. This mapper turns them into host paths at the OS edge: CP932 to UTF-8
// first (a trail byte may be 0x5C), then '\' to '/', then each component is matched
// against the directory, the exact case first and any case after (projects made on
// Windows mix case). Files the program creates get the exact name it asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/os/tree_removal.h"

namespace plat {

// The host path for a program path. Components that exist in another case are replaced
// by the existing name; the first missing component and those after it keep their spelling.
std::string MapPath(std::string_view path);

// File operations on program paths; each keeps the mapper's directory cache current.
// FileOpen opens only regular files and never waits on a pipe. A file opened for writing
// ("w", "a", "r+"; "x" for one that must not exist) is never reached through a link: a
// symbolic link, or a file of several names (hard links), in the place of a file opened with
// "w" or "a" is replaced by a file of its own, and "r+" refuses both (errno EMLINK for a file
// of several names). Null, errno EINVAL, for a pipe, device or socket; EISDIR for a folder.
// Whatever is written, made, renamed or removed here lies beneath the game folder (game_folder.h):
// errno EXDEV when a link on the way leads out.
std::FILE* FileOpen(std::string_view path, const char* mode);
bool FileExists(std::string_view path);  // a file or a folder
bool IsDirectory(std::string_view path);
bool IsRegularFile(std::string_view path);    // not a folder, pipe or device
bool CreateDirectory(std::string_view path);  // one level; false when it exists or fails
bool DeleteFile(std::string_view path);
bool MoveFile(std::string_view from, std::string_view to);  // replaces an existing target

// Which file an open stream is, so that a later open can tell whether a path still names
// that file.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of an open file; all zero when it cannot be told.
FileIdentity IdentityOf(std::FILE* file);

// A host path (developer tools) opened for reading as FileOpen opens a program path.
std::FILE* HostFileOpenForRead(const std::string& hostPath);
// The size of an open file in bytes; 0 when it cannot be told.
std::uint64_t OpenFileSize(std::FILE* file);

// Folder operations for a copy that must appear whole or not at all.
// Makes a new folder named `stem` and six random letters or digits; its program path, or
// "" when none could be made. Only its owner may use it until its permissions are set.
std::string CreateUniqueDirectory(std::string_view stem);
// Gives `to` the permission bits of `from`.
bool CopyPermissions(std::string_view from, std::string_view to);
// Renames a file or folder to a name that must not exist: nothing there is ever replaced,
// not even an empty folder.
bool MoveFileNoReplace(std::string_view from, std::string_view to);
// Removes a folder and all it holds, the folder itself even when it is read-only. Symbolic
// links inside are removed, not followed; another file system mounted inside is kept. The
// removal stops once `deadline` has passed and leaves the rest (tree_removal.h).
TreeRemoval RemoveDirectoryTree(std::string_view path, const RemovalDeadline& deadline);
inline TreeRemoval RemoveDirectoryTree(std::string_view path, int limitMs = kNoTimeLimit) {
    return RemoveDirectoryTree(path, RemovalDeadline(limitMs));
}

// The current folder (host form).
std::string CurrentDirectory();
// Forgets every cached listing (tests that change folders behind the program's back).
void ClearPathCache();

// While one lives on a thread, a folder listing read on that thread is trusted for the
// rest of its life even when the folder changed too recently for the listing to be sure:
// a search that asks for many names in one folder reads it once, not once per miss.
class ListingScope {
public:
    ListingScope();
    ~ListingScope();
    ListingScope(const ListingScope&) = delete;
    ListingScope& operator=(const ListingScope&) = delete;

private:
    std::uint64_t outer_;
};

// How many folder listings have been read (tests count them).
std::uint64_t ListingReads();

}  // namespace plat
