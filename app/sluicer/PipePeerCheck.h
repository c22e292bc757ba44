#pragma once

#include <string>

// Whether the process at the other end of a connected AF_UNIX socket may read
// the pipe's keys. Its id comes from SO_PEERCRED and is pinned with a pidfd
// at once, so an id reused later cannot pass. It must run as root, as an
// elevated sluicer does, and its executable (/proc/<pid>/exe) must be the
// expected canonical path exactly, letter case included, unless that link
// cannot be read (a root sluicer seen from a user's application). The process
// must still be alive after all that, or the facts read may belong to a newer
// process with its id.
//
// An empty expected path admits nobody.
bool isTrustedPipePeer(int socketFd, const std::string& expectedCanonicalPath);
