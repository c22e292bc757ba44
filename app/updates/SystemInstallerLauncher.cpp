/*
 * Starts an already opened installer file as a detached process, with its encoded path as argv[0]
 * and the given arguments after it, and turns the start's error number into a result, 0 meaning
 * launched.
 */
#include "updates/SystemInstallerLauncher.h"

#include "desktop/InstallerFile.h"

#include <QFile>

InstallerLauncher::Result SystemInstallerLauncher::launch(platform::InstallerFile& file, const QString& path,
                                                          const QStringList& arguments)
{
    std::vector<std::string> argv;
    argv.reserve(std::size_t(arguments.size()) + 1);
    argv.push_back(QFile::encodeName(path).toStdString());
    for (const QString& argument : arguments)
        argv.push_back(argument.toStdString());
    const int error = file.startDetached(argv);
    if (error == 0)
        return {Outcome::Launched, 0};
    return {Outcome::Failed, error};
}
