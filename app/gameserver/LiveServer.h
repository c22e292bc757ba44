#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A game server as "address:port", as the capture reports it and the target
// remembers it.
struct LiveServer {
    // Canonical dotted IPv4.
    QString host;
    int port = 0;
};

// Blanks around the text are ignored; the part after the last colon must be a
// decimal port of 1..65535 and the part before it a public IPv4 address.
// Nothing for anything else.
std::optional<LiveServer> parseLiveServer(QStringView text);
