#pragma once

#include <QString>

// The running game as the detector reports it; all empty when none runs.
struct DetectedGame {
    // "p:" + profile key for a built-in profile, "s:" + the Steam application id
    // in decimal for a Steam game.
    QString key;
    // The catalogue's name for the game, so that it names the same row the
    // pages and the session use; the profile's own name when the catalogue has
    // none. Empty for a Steam game the catalogue does not know.
    QString name;
    // The executable of the game's process: the profile's spelling when it ran
    // under that exact name, else the process's lower-case name.
    QString process;

    friend bool operator==(const DetectedGame&, const DetectedGame&) = default;
};
