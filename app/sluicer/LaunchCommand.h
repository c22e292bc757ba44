#pragma once

#include <QString>
#include <QStringList>

// A program and its arguments, each argument passed on as it is: no shell
// ever reads them.
struct LaunchCommand {
    QString program;
    QStringList arguments;
};

// The start through elevation: the elevation tool with its own leading
// arguments, then the launcher, then sluicer's arguments. An empty tool list
// gives an empty program, which cannot run.
LaunchCommand elevatedLaunchCommand(const QStringList& elevationCommand, const QString& launcherPath,
    const QStringList& helperArguments);
