/*
 * Hooks the quit signals to a wake event and has a socket notifier watch its descriptor, so the
 * event loop does the emitting. A notifier that could not set this up stays inactive.
 */
#include "shell/QuitSignalNotifier.h"

#include "base/SignalWake.h"
#include "base/WakeEvent.h"

#include <QSocketNotifier>

#include <array>
#include <csignal>

namespace {

constexpr std::array<int, 2> QuitSignals{SIGTERM, SIGINT};

} // namespace

QuitSignalNotifier::QuitSignalNotifier(QObject* parent)
    : QObject(parent)
{
    if (platform::SignalWake::isInstalled())
        return; // another notifier owns the handlers
    auto wake = std::make_unique<platform::WakeEvent>();
    if (!wake->isValid())
        return;
    if (!platform::SignalWake::install(QuitSignals, wake->fd(), nullptr)) {
        // Runs before the local wake event closes on return, so no handler keeps its descriptor.
        platform::SignalWake::restore();
        return;
    }
    m_wake = std::move(wake);
    m_notifier = new QSocketNotifier(m_wake->fd(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignalNotifier::onReadable);
}

QuitSignalNotifier::~QuitSignalNotifier()
{
    if (!m_notifier)
        return;
    // The handlers go first: none may write to the event once it is closed.
    platform::SignalWake::restore();
    // Deleted here, not left to the parent's cleanup: m_wake closes the descriptor right after
    // this body.
    delete m_notifier;
}

void QuitSignalNotifier::onReadable()
{
    if (!m_wake->clear())
        return;
    Q_EMIT quitRequested(platform::SignalWake::lastSignal());
}
