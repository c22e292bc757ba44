#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// The status and stats files that the application shares with sluicer in the
// run folder. Both sides trust only a regular file of one link that belongs to
// the application's user, reached without following a link at its own name:
// anything else in that place was put there by someone else and is read as
// empty and never written.
//
// Reads never block (a FIFO or device in the file's place is refused before
// any read) and take at most MaxBytes: sluicer's contents are a word or one
// line of a few hundred bytes, so a larger file is not one of ours.
class RunFile {
public:
    static constexpr std::size_t MaxBytes = 64 * 1024;

    // The whole content; empty when the file is missing, refused, larger
    // than MaxBytes or cannot be read.
    static QByteArray read(const QString& path);

    // Replaces the content with "STOP", which sluicer takes as the request to
    // end. Never creates the file. False when it is missing or refused or the
    // write failed; callers have no better way to stop sluicer, so they go on.
    static bool writeStop(const QString& path);
};
