#pragma once

#include "divert/DivertFilter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

// The divert layer's packet selection, as netfilter rules: one chain per
// capture handle in the mangle table, named after the process that owns it
// ("sluicer-<pid>-<handle>", with "-<n>" for its clause chains), reached from
// the first rule of OUTPUT. Packets carrying sluicer's mark return at once;
// each clause's excluded addresses return; what is left goes to the NFQUEUE
// queue with --queue-bypass, so a queue nobody listens to lets traffic pass.
//
// Rules are loaded with iptables-restore --noflush from its standard input:
// no shell, and every value in the text is a number or an address the layer
// wrote itself.
class DivertRules {
public:
    enum class Result {
        Done,
        ToolMissing, // iptables-restore is not there
        Unsupported, // the kernel lacks the NFQUEUE target or the mangle table
        Refused,     // not allowed to change the rules
        Failed,
    };

    // The pid and handle number of one of our chains; pid 0 when the name is not ours.
    struct ChainOwner {
        pid_t pid = 0;
        unsigned handle = 0;
    };

    static std::string chainName(pid_t pid, unsigned handle);
    static ChainOwner ownerOf(std::string_view chain);

    // The iptables-restore input that installs `filter` as `chain`.
    static std::string installText(const DivertFilter& filter, const std::string& chain, std::uint16_t queue,
        std::uint32_t mark);

    static Result install(const DivertFilter& filter, const std::string& chain, std::uint16_t queue, std::uint32_t mark);

    // Removes the chain, its clause chains and the jump to it.
    static Result remove(const std::string& chain);

    // Removes every chain of ours whose owner `isStale` says is gone; the
    // number of handles removed, or -1 when the rules could not be read.
    static int sweep(const std::function<bool(pid_t)>& isStale);

    // The removal input for the chains whose owner `isStale` names, given the
    // mangle table as iptables-save prints it.
    static std::string removalText(const std::string& savedTable, const std::function<bool(const ChainOwner&)>& matches);
};

} // namespace platform
