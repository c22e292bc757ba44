#pragma once

#include "sluicer/HelperTexts.h"

#include <QString>

// The texts CaptureController shows in lastError and tcpNote, translation
// context "CaptureController". Failures that come from sluicer's own status
// words use helperErrorText and HelperWatch's texts instead.
namespace CaptureTexts {

// Checks before anything is launched.
QString helperMissing();
// step: the program or folder that someone besides the administrator could change.
QString helperNotAdministered(const QString& step);
QString captureLayerMissing();
QString invalidRoute();
QString noRouteTicket();
QString noPortRanges();
QString noTcpTicket();
QString proxyPortTaken(int port);
QString noRunFolder(const QString& folder);
QString noRunFiles(const QString& folder);
QString noPipe();

// After the launch.
QString startFailed();
QString readyTimedOut();
// The administrator prompt was shown and dismissed.
QString elevationRefused();
// No administrator prompt could be shown: no polkit authentication agent
// for this session, or no polkit authority.
QString noElevationPrompt();
QString cannotRunHelper();
QString exitedWhileStarting(int exitCode);
QString exitedWhileActive(int exitCode);
QString configNotReceived();
QString tunnelEnded();

struct Note {
    QString text;
    bool isWarning = false;
};

// The note about the game's TCP connections; relayed counts the connections
// the proxy carried, for the note that names them.
Note tcpNote(TcpNote kind, qint64 relayed);

} // namespace CaptureTexts
