#pragma once

#include "elevated/RunFolder.h"

#include <QString>

#include <optional>

// The run folder of the user who runs the application, <data home>/Quorvel/run
// (or `folder` when given, for tests): every missing step is made closed to
// others, then RunFolder judges what is there, as sluicer will, so a folder
// that is another account's, open to others or a link is refused (nullopt).
// Links above the product folder are the user's own business: the folder is
// opened, and later named to sluicer, by its path without them.
std::optional<platform::RunFolder> openAccountRunFolder(const QString& folder = {});

// Where the run folder is looked for; for messages.
QString accountRunFolderPath(const QString& folder = {});
