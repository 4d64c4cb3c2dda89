// The running program's process number, to tell its files from another instance's.
#pragma once

namespace plat {

int ProcessId();
// True while a process of that number exists (of any user); false for numbers below 1.
bool ProcessExists(int pid);

}  // namespace plat
