#pragma once

namespace platform {

// Whether the IPv4 socket layer can be used at all: 0 when a UDP socket can be
// made, else the errno of the failure. Linux has no socket library to start;
// this is the check that stands in for starting one.
int socketLayerError();

} // namespace platform
