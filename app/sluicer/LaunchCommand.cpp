/*
 * Puts the elevation tool first and everything it must run after its own arguments: tool "a b"
 * with launcher "c" gives program "a", arguments "b", "c", then sluicer's.
 */
#include "sluicer/LaunchCommand.h"

LaunchCommand elevatedLaunchCommand(const QStringList& elevationCommand, const QString& launcherPath,
    const QStringList& helperArguments)
{
    if (elevationCommand.isEmpty())
        return {};
    LaunchCommand command { elevationCommand.first(), elevationCommand.mid(1) };
    command.arguments << launcherPath << helperArguments;
    return command;
}
