#pragma once

#include "composition/Composition.h"
#include "shell/AppShell.h"

#include <QByteArray>
#include <QUuid>

#include <memory>

// A composition of the whole back end against a service at baseUrl, under a
// shell whose single-instance names no other test or running Quorvel shares.
// The window is never loaded. capture says where sluicer is looked for and how
// it starts; by default, as the installed program does. regions are where the
// relays measure toward while a game's server is unknown: none by default, so
// no test resolves the real regions' hosts.
struct CompositionRig {
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<Composition> composition;

    CompositionRig(const QString& baseUrl, const QString& tag, CaptureSettings capture = {},
                   QList<GameRegion> regions = {})
    {
        qputenv("QUORVEL_API_URL", baseUrl.toUtf8());
        // The network figures a sign-in measures stay on loopback.
        qputenv("QUORVEL_REFERENCE_HOSTS", "127.0.0.1,127.0.0.1,127.0.0.1");
        AppShell::Names names = AppShell::defaultNames();
        const QString suffix = QLatin1Char('-') + tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(12);
        for (QString& guard : names.guards)
            guard += suffix;
        names.server += suffix;
        shell = std::make_unique<AppShell>(names);
        composition = std::make_unique<Composition>(*shell, QStringList(), BoostEnvironment{}, std::move(capture),
                                                    std::move(regions));
        qunsetenv("QUORVEL_API_URL");
    }
    // The composition goes first: it holds the shell.
    ~CompositionRig() { composition.reset(); }
};
