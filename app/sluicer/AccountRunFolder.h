#pragma once

#include "elevated/RunFolder.h"

#include <QString>

#include <optional>

// The run folder of the account that runs the application,
// <home>/.local/share/Quorvel/run: every missing step is made closed to
// others, then RunFolder judges what is there, so a folder that is a link,
// another account's or open to others is refused (nullopt). homeOverride
// replaces the account's home (tests); empty means the user database's.
std::optional<platform::RunFolder> openAccountRunFolder(const QString& homeOverride);
