#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// Turns a relay's host name into addresses. The planner asks through this so
// that tests can answer without the system's resolver.
class HostResolver {
public:
    using Callback = std::function<void(const QList<QHostAddress>& addresses)>;

    virtual ~HostResolver() = default;

    // Calls done once, later, on receiver's thread, with every address found
    // (none when the name does not resolve); never once receiver is gone.
    virtual void resolve(const QString& host, QObject* receiver, Callback done) = 0;
};
