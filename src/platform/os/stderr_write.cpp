/*
 * Writes a string to descriptor 2 with bare write calls, looping through partial writes until
 * every byte is out.
 */
#include "platform/os/stderr_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat {

void WriteToStderr(const char* text) noexcept {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, left);
        // A signal retries; any other failure or zero bytes written ends it.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace plat
