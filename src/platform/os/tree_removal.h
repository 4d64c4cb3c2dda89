// Removing a folder and all it holds. A left-over folder may have been planted, so the walk
// takes any depth without recursion and with a bounded number of open descriptors, and it can
// be given a time to end in.
#pragma once

namespace plat {

struct TreeRemoval {
    enum Outcome {
        kRemoved,    // gone (or it was not there)
        kFailed,     // something in it could not be removed: `error` says why
        kOutOfTime,  // stopped at the time it was given; what is left is for another try
        kMoved,      // stopped: a folder in it was moved elsewhere during the walk
    };
    Outcome outcome = kRemoved;
    int error = 0;  // the errno of the first failure (kFailed)
    explicit operator bool() const { return outcome == kRemoved; }
};

// No end to the time a removal may take.
inline constexpr int kNoTimeLimit = -1;

// Removes the entry `name` of the open folder `folder` and, for a folder, all it holds, each
// folder made writable first; links inside are removed, not followed. With a limit (in
// milliseconds of real time), it stops once that time has passed.
TreeRemoval RemoveTreeAt(int folder, const char* name, int limitMs = kNoTimeLimit);

}  // namespace plat
