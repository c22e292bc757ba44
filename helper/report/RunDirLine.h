#pragma once

#include "elevated/RunFolder.h"

#include <string>

namespace sluicer {

// The error line for a run folder that was refused: the status word the
// application knows, then which folder on the way was refused and why, for
// whoever reads the log ("ERR_RUN_DIR /home/ana/.local recusado (nao e pasta
// ou e link)"). Only the word at the start means anything to the application.
std::string runDirRefusedLine(const platform::RunFolder::Opened& opened);

} // namespace sluicer
