#pragma once

#include "AppConfig.h"
#include "AppLanguage.h"
#include "Theme.h"

#include <QObject>
#include <QStringList>

class AppShell;
class QQmlEngine;

// The back end of one run: every controller constructed once, in a fixed
// order, handed its peers, registered for QML and wired together. Members are
// declared in construction order, so they are destroyed in the reverse order.
//
// Lives on the GUI thread for the whole event loop and outlives the QML engine.
class Composition : public QObject {
    Q_OBJECT

public:
    // qtArguments: the application's own argument list (start options).
    Composition(AppShell& shell, const QStringList& qtArguments);
    ~Composition() override;

    // Before the window loads: the language follows the engine from now on.
    void attachEngine(QQmlEngine& engine);
    // Once the window has loaded.
    void runStartupActions();

    AppShell& shell() { return m_shell; }
    AppConfig& config() { return m_config; }
    AppLanguage& language() { return m_language; }

    // Set as the first step of quitting and never cleared; work that must not
    // start while the program leaves (presence, reloads) reads it.
    static bool isQuitting();

private:
    void registerQmlSingletons();
    void onAboutToQuit();

    AppShell& m_shell;
    AppConfig m_config;
    Theme m_theme;
    AppLanguage m_language;
};
