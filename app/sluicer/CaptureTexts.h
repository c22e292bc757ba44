#pragma once

#include "common/TranslatableText.h"
#include "sluicer/HelperTexts.h"

#include <QString>

// The texts CaptureController shows in lastError and tcpNote, translation
// context "CaptureController". Failures that come from sluicer's own status
// words use helperErrorText and HelperWatch's texts instead. A failure is
// kept untranslated, so that it reads in the language in force when shown.
namespace CaptureTexts {

// Checks before anything is launched.
TranslatableText helperMissing();
// step: the program or folder that someone besides the administrator could change.
TranslatableText helperNotAdministered(const QString& step);
TranslatableText captureLayerMissing();
TranslatableText invalidRoute();
TranslatableText noRouteTicket();
TranslatableText noPortRanges();
TranslatableText noTcpTicket();
TranslatableText proxyPortTaken(int port);
TranslatableText noRunFolder(const QString& folder);
TranslatableText noRunFiles(const QString& folder);
TranslatableText noPipe();

// After the launch.
TranslatableText startFailed();
TranslatableText readyTimedOut();
// The administrator prompt was shown and dismissed.
TranslatableText elevationRefused();
// The authentication failed (a wrong password), or the system refused.
TranslatableText elevationNotAccepted();
// No administrator prompt could be shown: no polkit authentication agent
// could ask.
TranslatableText noElevationPrompt();
// The elevation tool failed for a reason of its own, in its own words.
TranslatableText elevationFailed(const QString& reason);
TranslatableText cannotRunHelper();
TranslatableText exitedWhileStarting(int exitCode);
TranslatableText exitedWhileActive(int exitCode);
TranslatableText configNotReceived();
TranslatableText tunnelEnded();

struct Note {
    QString text;
    bool isWarning = false;
};

// The note about the game's TCP connections; relayed counts the connections
// the proxy carried, for the note that names them.
Note tcpNote(TcpNote kind, qint64 relayed);

} // namespace CaptureTexts
