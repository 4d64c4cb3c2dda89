/*
 * Packs a copy-data message into a 12-byte header plus payload and sends it as one datagram to the
 * Unix socket path held in the seams. A new socket is opened for each send and closed right after,
 * so no connection state is kept between messages.
 */
#include "platform/os/editor_link.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "platform/seams/seams.h"

namespace plat {
namespace {

// Little-endian, low byte first: 0x01020304 is pushed as 04 03 02 01.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> EncodeEditorCopyData(std::uint32_t window, std::uint32_t dwData,
                                               const void* data, std::uint32_t cbData) {
    std::vector<std::uint8_t> out;
    out.reserve(12 + cbData);
    PutU32(out, window);
    PutU32(out, dwData);
    PutU32(out, cbData);
    if (data && cbData) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + cbData);
    }
    return out;
}

bool SendEditorCopyData(std::uint32_t window, std::uint32_t dwData, const void* data,
                        std::uint32_t cbData) {
    const std::string& path = GetSeams().editorSocket;
    sockaddr_un address{};
    // The path must leave at least one zero byte in sun_path, which address{} provides. An empty
    // path means there is no listener.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const std::vector<std::uint8_t> bytes = EncodeEditorCopyData(window, dwData, data, cbData);
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    close(fd);
    // A short send counts as failure.
    return sent == static_cast<ssize_t>(bytes.size());
}

}  // namespace plat
