// Changing the permission bits of what a descriptor holds open, rather than of whatever a
// name leads to at the moment of the change: a link put in an entry's place after it was
// looked at would lead a change by name out of the game folder.
#pragma once

#include <sys/types.h>

namespace plat {

// Changes the mode of what `fd` holds open: a descriptor opened to read (fchmod), or one
// opened with O_PATH, which needs neither read permission nor /proc where the kernel changes
// modes through a descriptor (fchmodat2). A link held open is refused (errno ELOOP).
bool ChangeModeOf(int fd, mode_t mode);

// Tests: change modes as on a kernel without fchmodat2.
void ChangeModesAsOnAnOldKernel(bool old);

}  // namespace plat
