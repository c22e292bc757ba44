#pragma once

#include <QString>

#include <cstdio>

// One line on the harness's standard output, flushed at once: the tests read
// it while the program runs.
inline void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
