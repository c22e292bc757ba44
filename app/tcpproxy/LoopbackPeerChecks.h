#pragma once

#include <functional>

class QTcpSocket;

// Whether the far end of one of the proxy's connections on 127.0.0.1 may be
// trusted: sluicer runs elevated, so what it makes, it makes as root. Tests
// put checks of their own in place of these.
using LoopbackPeerCheck = std::function<bool(const QTcpSocket& socket)>;

// The query server: anyone can listen on the query port before sluicer does
// and would then steer relay streams, paid for by the player's ticket,
// wherever it likes. Its far end must be a socket of root's, by the kernel's
// socket table; false when that cannot be told.
bool isRootQueryServer(const QTcpSocket& querySocket);

// A connection to the proxy's listener: sluicer hands over the game's
// connections either from its forwarder, a socket of root's, or as packets
// it rewrote, which no socket sent. Any other account that connects (from a
// port of the game's, say, which the query server would answer for) is
// refused: it would get a stream to the game's server on the player's ticket.
// With no socket at the far end, ours must still be connected after the look,
// so a client that reset its connection to vanish from the table is not
// taken for a rewritten one.
bool isSluicerClient(const QTcpSocket& gameSocket);
