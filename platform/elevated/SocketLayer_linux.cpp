/*
 * Makes a UDP socket as a probe; errno is read before the probe's destructor can close anything.
 */
#include "elevated/SocketLayer.h"

#include "base/UniqueFd.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

int socketLayerError()
{
    const UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    return probe.isValid() ? 0 : errno;
}

} // namespace platform
