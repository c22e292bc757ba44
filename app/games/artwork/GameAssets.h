#pragma once

// The drawn covers, the flags and the catalogue file, compiled into the static
// library quorvel_game_assets. A static library's resources stay in a program
// only when something names their initialiser: every user that reads them
// calls this first. Repeated calls cost nothing.
class GameAssets {
public:
    static void ensureRegistered();
};
