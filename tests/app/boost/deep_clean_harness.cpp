// The program's deep-clean mode with the machine behind a recording table:
// the real checks of the elevated copy, with trim, purge and flush recorded.
// QUORVEL_HARNESS_RECORD names a file for one line of what was done;
// QUORVEL_HARNESS_SWAP_TO swaps the deep-clean folder for a link to that
// folder in the middle of the work.
#include "FakeBoostSystem.h"
#include "boost/DeepCleanMode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    FakeBoostSystem system;
    for (const std::uint32_t pid : {600u, 601u, 602u, 603u})
        system.add(pid, "program");
    const QString swapTo = qEnvironmentVariable("QUORVEL_HARNESS_SWAP_TO");
    const qsizetype at = arguments.indexOf(QStringLiteral("--deep-clean"));
    if (!swapTo.isEmpty() && at >= 0 && at + 1 < arguments.size()) {
        const QString folder = QFileInfo(arguments.at(at + 1)).absolutePath();
        system.onSnapshot = [folder, swapTo] {
            QDir().rename(folder, folder + QStringLiteral(".aside"));
            QFile::link(swapTo, folder);
        };
    }
    const int code = DeepCleanMode::run(arguments, system, [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    });
    const QString record = qEnvironmentVariable("QUORVEL_HARNESS_RECORD");
    if (!record.isEmpty()) {
        QStringList trims;
        for (const std::uint32_t pid : system.trimCalls)
            trims << QString::number(pid);
        QFile file(record);
        if (file.open(QIODevice::WriteOnly))
            file.write(QStringLiteral("code=%1 trims=%2 purge=%3 flush=%4")
                           .arg(code)
                           .arg(trims.join(QLatin1Char(',')))
                           .arg(system.purgeCalls.load())
                           .arg(system.flushCalls.load())
                           .toUtf8());
    }
    return code;
}
