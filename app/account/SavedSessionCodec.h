#pragma once

#include <QByteArray>
#include <QVariantMap>

// The saved session's plain text, before it is sealed and after it is opened:
// one JSON object, written compact. Kept apart from SessionStore, which owns
// the file, so that the reading of bytes that come back from disk can be
// exercised on their own.
class SavedSessionCodec {
public:
    static QByteArray encode(const QVariantMap& session);
    // An empty map for anything but a JSON object: damaged text, an array, a
    // bare value.
    static QVariantMap decode(const QByteArray& plain);
};
