#pragma once

#include <QString>

class QSettings;

namespace platform {
class AutostartStore;
}

// The product was once called Vantrel. At every start, before anything reads a
// setting, whatever the old name left behind is taken over wherever the new
// place is still empty. Everything is copied, never deleted, except the old
// autostart entry, which is moved. Failures are silent: the worst outcome is a
// user who signs in again or sets a preference again.

// Settings, saved session and autostart entry, between the real places.
void migrateLegacyInstall();

// Copies every key of oldStore when newStore holds none of its own (system-wide
// defaults do not count). A new store file that is damaged is left alone.
// true when keys were copied.
bool copyLegacySettings(QSettings& oldStore, QSettings& newStore);

// Copies <oldFolder>/session.bin to <newFolder>/session.bin when only the old
// one exists, with the key it is sealed with (DataProtection's key file): both
// or neither, since one is no use without the other. A new folder that holds
// another key already keeps it, and the session is not copied. Both are
// secrets: each copy is private to the user (0600, and a newly made folder
// 0700) and appears whole or not at all. true when the session was copied.
bool copyLegacySessionFile(const QString& oldFolder, const QString& newFolder);

// Moves the autostart entry oldName to newName with command when it belongs to
// this program (it starts something inside appFolder) or to no program at all;
// an entry of another installed program and an existing newName stay as they are.
// true when the entry was moved.
bool migrateAutostartValue(platform::AutostartStore& run, const QString& oldName, const QString& newName,
                           const QString& command, const QString& appFolder);
