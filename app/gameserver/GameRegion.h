#pragma once

#include <QString>

// One metropolitan area where game servers live. When the game's own server is
// unknown, the region's ping endpoint stands in for it while the relays' legs
// are measured.
struct GameRegion {
    QString key;          // three lower-case letters, unique within the table
    QString label;        // Portuguese source "area · city"; translated only for display
    QString pingEndpoint; // public host name in that area
    int port = 443;       // where pingEndpoint answers
};
