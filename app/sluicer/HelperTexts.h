#pragma once

#include "common/TranslatableText.h"

#include <QString>

// The user's text for a word of sluicer's status file: the first failure word
// that the text begins with decides (so a longer word that begins with a known
// one gets its text), an unknown "ERR_" word is named in a general text, and
// anything else comes back unchanged. Translation context "TunnelPlan",
// translated when read.
TranslatableText helperErrorText(const QString& status);

// The game server named by the "server=" field of a statistics line (dotted
// IPv4, a colon and the port); empty when the line has no such field or names
// no server ("server=-").
QString statsServerField(const QString& line);

// Which note about the game's TCP connections to show.
enum class TcpNote {
    None = 0,          // nothing to say
    SomeStayDirect = 1, // a connection of the game bypasses the route
    OldOnesReset = 2,  // old connections were reset so they come back through the route
    AllRouted = 3,     // the game's TCP goes through the route
    RelayUnreached = 4, // the proxy's connections did not reach the relay
};

// direct and reset are "tcp_direct" and "tcp_reset" of sluicer's latest
// statistics line; relayed and failed are the local proxy's counts. The
// proxy's own evidence outranks sluicer's reset count.
TcpNote tcpNoteKind(qint64 direct, qint64 relayed, qint64 failed, qint64 reset);
