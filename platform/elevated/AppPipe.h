#pragma once

#include "base/UniqueFd.h"
#include "elevated/RunFolder.h"
#include "processes/ProcessWatch.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// sluicer's end of the application's one-way pipe. The pipe keeps its Windows
// name, "\\.\pipe\quorvel-" followed by 32 hexadecimal digits; on Linux it is
// an AF_UNIX stream socket file of the name's last part ("quorvel-<hex>")
// inside the run folder, where the application listens.
//
// The socket file is held (O_PATH, links not followed) and checked through
// that descriptor, and the connection goes to the held file itself
// (/proc/self/fd/<n>): a name exchanged for a link after the check reaches
// nothing. A connection is trusted only when the listening process is the
// pinned application process (SO_PEERCRED after connecting, its pidfd still
// alive afterwards) and runs as the run folder's owner.
class AppPipe {
public:
    enum class Refusal {
        None,
        BadName,       // not the prefix and exactly 32 hexadecimal digits
        NotASocket,    // the entry is missing, a link, not a socket, or not the owner's
        ConnectFailed, // nobody listens there
        WrongServer,   // the listening process is not the pinned one, or runs as another user
    };

    struct Connected;

    // "quorvel-<hex>" for a well-formed pipe name: the prefix exactly (case
    // matters) and then exactly 32 digits of 0-9, a-f or A-F; nullopt otherwise.
    static std::optional<std::string> socketFileName(std::string_view pipeName);

    static Connected connect(std::string_view pipeName, const RunFolder& folder, const ProcessWatch& server);

    // Non-blocking, close-on-exec; read it with recv() and poll it for POLLIN.
    int fd() const { return m_fd.get(); }

private:
    explicit AppPipe(UniqueFd fd);
    UniqueFd m_fd;
};

struct AppPipe::Connected {
    std::optional<AppPipe> pipe;
    Refusal refusal = Refusal::None;
};

} // namespace platform
