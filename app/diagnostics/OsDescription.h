#pragma once

#include <QString>

// One line on the system for a problem report: product name, kernel version
// and CPU architecture, "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64, x86_64)".
QString osDescription();
