#pragma once

#include "AppShell.h"
#include "Composition.h"

#include <QByteArray>
#include <QUuid>

#include <memory>

// A composition of the whole back end against a service at baseUrl, under a
// shell whose single-instance names no other test or running Quorvel shares.
// The window is never loaded.
struct CompositionRig {
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<Composition> composition;

    CompositionRig(const QString& baseUrl, const QString& tag)
    {
        qputenv("QUORVEL_API_URL", baseUrl.toUtf8());
        AppShell::Names names = AppShell::defaultNames();
        const QString suffix = QLatin1Char('-') + tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
        for (QString& guard : names.guards)
            guard += suffix;
        names.server += suffix;
        shell = std::make_unique<AppShell>(names);
        composition = std::make_unique<Composition>(*shell, QStringList());
        qunsetenv("QUORVEL_API_URL");
    }
    // The composition goes first: it holds the shell.
    ~CompositionRig() { composition.reset(); }
};
