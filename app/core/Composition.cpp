/*
 * Builds the settings, theme and language objects and publishes them, with the shell, to QML.
 * Construction reads the start options and registers the instances, attachEngine then applies the
 * language, and quitting raises a process-wide flag.
 */
#include "Composition.h"

#include "AppShell.h"

#include <QCoreApplication>
#include <QQmlEngine>

#include <atomic>

namespace {

// Atomic and outside the class, so isQuitting needs no instance and can be read from other
// threads.
std::atomic<bool> g_quitting{false};

constexpr char coreModule[] = "Quorvel.Core";

} // namespace

Composition::Composition(AppShell& shell, const QStringList& qtArguments)
    : m_shell(shell)
{
    // Set before registration, so the first read from QML already sees it.
    m_config.startHidden = qtArguments.contains(QStringLiteral("--minimized"), Qt::CaseSensitive);
    registerQmlSingletons();
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Composition::onAboutToQuit);
}

Composition::~Composition() = default;

bool Composition::isQuitting()
{
    return g_quitting.load();
}

void Composition::registerQmlSingletons()
{
    // The engine neither owns nor deletes these; they outlive it.
    qmlRegisterSingletonInstance(coreModule, 1, 0, "AppConfig", &m_config);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Theme", &m_theme);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Shell", &m_shell);
    qmlRegisterSingletonInstance(coreModule, 1, 0, "Lang", &m_language);
}

void Composition::attachEngine(QQmlEngine& engine)
{
    m_language.apply(&engine);
}

void Composition::runStartupActions()
{
}

void Composition::onAboutToQuit()
{
    g_quitting.store(true);
}
