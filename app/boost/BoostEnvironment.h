#pragma once

#include "boost/PcCleaner.h"

#include "desktop/ElevationLauncher.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class BoostSystem;
}

// What BoostController reaches outside itself. The program leaves every field
// at its default; tests point them at fixtures of their own.
struct BoostEnvironment {
    // The machine when null.
    platform::BoostSystem* system = nullptr;
    // The clean-up's folders; the account's own when left as they are.
    PcCleaner::Roots cleanRoots = PcCleaner::systemRoots();
    // Empty: <data home>/Quorvel/deep-clean.
    QString deepCleanFolder;
    // Empty: <config folder>/Quorvel/gaming-switches.ini.
    QString gamingSwitchesFile;
    // The bus address where the game-mode daemon is looked for; empty: the
    // user's session bus.
    QString gameModeBus;
    // The program started elevated for the deep clean; empty: this program.
    QString deepCleanProgram;
    platform::ElevationSettings elevation;
    // How long the elevated copy has for its work once it has started, and
    // how long the prompt before it may stay open.
    int deepCleanWaitMs = 60000;
    int deepCleanPromptMs = 300000;
    // The current local time; empty: the clock.
    std::function<QDateTime()> now;
    // The account whose processes may be the game; empty: this program's
    // real user.
    std::optional<std::uint32_t> player;
};
