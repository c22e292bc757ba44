/*
 * Keeps the settings it is given, launches nothing and answers queries with empty values. The
 * constructor without settings delegates to the other with default ones.
 */
#include "CaptureController.h"

// Placeholder until the launch and watch land: every start is refused.

CaptureController::CaptureController(QObject* parent)
    : CaptureController(CaptureSettings{}, parent)
{
}

CaptureController::CaptureController(CaptureSettings settings, QObject* parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{
}

CaptureController::~CaptureController() = default;

// Emits on each call, without comparing any state, so listeners must accept repeats.
void CaptureController::recheck() { emit helperChanged(); }

void CaptureController::stop() {}

bool CaptureController::start(TunnelRequest) { return false; }

void CaptureController::pushRenewedTickets(const QList<TunnelTicket>&) {}

void CaptureController::updateTcpTicket(const TunnelTicket&) {}

QStringList CaptureController::tcpConnections() const { return {}; }

QString CaptureController::runDirectory(const QString&) { return {}; }
