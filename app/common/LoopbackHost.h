#pragma once

#include <QString>

// The host names that reach this machine and nothing else, as QUrl::host()
// gives them: plain http is allowed only to these.
bool isLoopbackHost(const QString& host);
