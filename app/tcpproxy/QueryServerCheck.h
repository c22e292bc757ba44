#pragma once

#include <functional>

class QTcpSocket;

// Whether the connected socket's far end may answer the proxy's destination
// queries. Anyone can listen on the query port before sluicer does and would
// then steer relay streams, paid for by the player's ticket, wherever it likes;
// sluicer runs elevated, so only a socket made by root is taken. Tests put a
// check of their own in its place.
using QueryServerCheck = std::function<bool(const QTcpSocket& querySocket)>;

// The far end of the connected socket was made by root, by the kernel's socket
// table; false when that cannot be told.
bool isRootQueryServer(const QTcpSocket& querySocket);
