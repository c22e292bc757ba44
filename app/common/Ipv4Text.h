#pragma once

#include <QString>
#include <QStringView>

// Dotted IPv4 text as relays and game servers are named. Leading zeros are
// digits here ("010" is ten), but the C library and Qt read them as octal, so
// an accepted text must travel on only in its canonical form.

// Four dot-separated parts of 1 to 3 ASCII digits, each below 256: no signs,
// no blanks, no empty part, no trailing dot.
bool isDottedIPv4(QStringView text);

// The plain decimal form of a text isDottedIPv4 accepts ("010.0.0.1" becomes
// "10.0.0.1"); an empty text for anything else.
QString canonicalIPv4(QStringView text);

// A host as it should travel: the canonical form of a dotted IPv4 text, any
// other host (a name, or something a later check refuses) unchanged.
QString canonicalHost(const QString& host);

// A dotted IPv4 text outside this network, loopback, multicast and the
// reserved, link-local, carrier-grade and private ranges: an address a game
// server can have.
bool isPublicIPv4(QStringView text);
