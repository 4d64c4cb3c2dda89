// The frame-times seam (K4_FRAME_TIMES=FILE): at every presented frame, the frame's number,
// the real time and the CPU time the process has spent so far, so that a benchmark can take the
// cost of the frames it cares about from one run, without the start-up and the close.
//
// Line format (one per presented frame, in the order presented):
//   frame=N wall_ns=W cpu_ns=C
// N counts presents as K4_QUIT_AFTER does; W is the monotonic clock (CLOCK_MONOTONIC, the
// real time whatever clock the game runs on) and C the CPU time of the whole process, all its
// threads (CLOCK_PROCESS_CPUTIME_ID), both in nanoseconds when frame N was counted. Only
// differences between two lines of one run mean anything.
//
// The file is created anew (truncated) at the first frame of a run. Lines collect in memory and
// are written a few kilobytes at a time, always whole lines, so that a frame costs two clock
// reads and a formatted line, not a write; they are written at once from the quit frame of
// K4_QUIT_AFTER on (the run may end any moment then, by _exit too) and at a normal exit. A run
// that is killed loses its last unwritten lines, and a write cut short may leave a last line
// without its line end: a reader takes only lines that end in '\n'. A file that cannot be
// opened or written is said once on stderr; the run goes on without its frame times.
#pragma once

#include <time.h>

#include <cstdint>

namespace plat {

// The clock's time in nanoseconds (CLOCK_MONOTONIC and CLOCK_PROCESS_CPUTIME_ID are what the
// lines hold).
std::uint64_t ClockNanoseconds(clockid_t clock);

// Notes frame `frame` into the file of the seams in force (nothing when the seam is off).
// `writeNow` writes everything noted so far, this line included.
void RecordFrameTime(std::uint32_t frame, bool writeNow);
// Writes the lines noted and not yet written.
void FlushFrameTimes();
// Writes what is left and closes the file: the next frame opens the file the seams then in
// force name, from empty (a new run; tests).
void CloseFrameTimes();

}  // namespace plat
