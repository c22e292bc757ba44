#pragma once

#include "tickets/TunnelRequest.h"

#include <QStringList>

// sluicer's command line for a request, without the program: every option and
// every value a separate argument, each option only when it has something to
// say (no TCP options without TCP ranges, no "--process-strict" without
// processes or folders to be strict about).
QStringList helperArguments(const TunnelRequest& request);
