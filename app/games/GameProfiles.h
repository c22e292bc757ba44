#pragma once

#include <QList>
#include <QString>

// One inclusive range of port numbers; a single port has lo == hi.
struct PortRange {
    int lo = 0;
    int hi = 0;

    friend bool operator==(const PortRange&, const PortRange&) = default;
};

// A game or application whose traffic the tunnel carries without further
// configuration: its executables and the ports its game or voice traffic uses.
struct GameProfile {
    QString key;  // short lower-case identifier, unique in the table
    QString name; // display name
    // Executable file names as the game spells them, with ".exe", joined by ",";
    // readers split at ",", skip empty parts and trim each part.
    QString exes;
    QList<PortRange> udpRanges; // in table order, which is not always ascending
    QList<PortRange> tcpRanges;
    bool isApp = false; // voice chat or browser rather than a game
};

// The built-in table. Built once on first use and never changed: any thread may
// read it, and lookups hand out pointers into it that stay valid until exit.
// Row order matters: lookups and running-game detection take the first match.
const QList<GameProfile>& builtInGameProfiles();

// The first row whose key equals `key` ignoring case; null when none.
const GameProfile* profileByKey(const QString& key);

// The profile a free-form game name denotes: a display name, a key, an alias,
// or a longer title holding one of them as whole words; null when none. Every
// profile lookup by name goes through here.
const GameProfile* gameProfileFor(const QString& game);

// The executable names of a profile: split at ",", empty parts skipped, trimmed.
QStringList profileExecutables(const GameProfile& profile);

// Discord's voice servers listen on 19294..19344.
bool isDiscordVoicePort(int port);
// `key` must be exactly "discord"; the port must lie in one of its UDP ranges.
bool isDiscordVoiceEndpoint(const QString& key, int port);

// The text form of a port list as the tunnel request carries it: "lo-hi" for
// every range, a single port too ("443-443"), joined by "," without blanks, in
// list order; an empty list gives "".
QString portRangesText(const QList<PortRange>& ranges);

// False for null; true when a UDP range holds port 443 (the browsers).
bool udpRangesInclude443(const GameProfile* profile);
