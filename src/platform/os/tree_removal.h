// Removing a folder and all it holds. A left-over folder may have been planted, so the walk
// takes any depth and any width without recursion, with a bounded number of open descriptors
// and entries in memory; it never leaves the file system it began on, and it can be given a
// time to end by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct TreeRemoval {
    enum Outcome {
        kRemoved,               // gone (or it was not there)
        kFailed,                // something in it could not be removed: `error` says why
        kOutOfTime,             // stopped at the time it was given; what is left is for another try
        kMoved,                 // stopped: a folder in it was moved elsewhere during the walk
        kKeptOtherFileSystems,  // all else removed; `otherFileSystems` kept, with what holds them
    };
    Outcome outcome = kRemoved;
    int error = 0;              // the errno of the first failure (kFailed)
    std::uint64_t removed = 0;  // the entries removed: files, links and folders
    // Folders in the tree where another file system is mounted (a share, a folder bound
    // there): neither they nor what they hold are touched, and the folders that hold them stay.
    // Paths from the folder the removal was given, "/"-separated; in the order met.
    std::vector<std::string> otherFileSystems;
    explicit operator bool() const { return outcome == kRemoved; }
};

// No end to the time a removal may take.
inline constexpr int kNoTimeLimit = -1;

// A time to end by, which several removals may share. Measured on the program's clock (which
// tests may make virtual, moved on only when they say) and, whatever that clock is, in real
// time as well.
class RemovalDeadline {
public:
    // `ms` milliseconds from now; none for kNoTimeLimit.
    explicit RemovalDeadline(int ms);
    bool Passed() const;

private:
    bool set_ = false;
    std::uint32_t clockMs_ = 0;  // on timeGetTime
    std::uint64_t realMs_ = 0;   // on RealMilliseconds
};

// Removes the entry `name` of the open folder `folder` and, for a folder, all it holds, each
// folder made writable first; links inside are removed, not followed. A folder where another
// file system is mounted is kept. It stops once `deadline` has passed; a huge folder is read a
// piece at a time, so that its listing, too, ends there.
TreeRemoval RemoveTreeAt(int folder, const char* name, const RemovalDeadline& deadline);

// The same with a limit in milliseconds from now.
inline TreeRemoval RemoveTreeAt(int folder, const char* name, int limitMs = kNoTimeLimit) {
    return RemoveTreeAt(folder, name, RemovalDeadline(limitMs));
}

}  // namespace plat
