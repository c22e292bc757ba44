#pragma once

#include "latency/HostResolver.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Answers host lookups from a table the test fills (a name it lacks does not
// resolve), later through the receiver's event loop, like the system's
// resolver. While held, lookups wait until the test releases them.
class ScriptedHostResolver final : public HostResolver {
public:
    // What the test keeps after handing the resolver to the planner.
    struct Script {
        QHash<QString, QList<QHostAddress>> answers;
        QStringList asked;
        bool held = false;
        QList<std::function<void()>> waiting;

        void release()
        {
            held = false;
            const auto deliveries = std::exchange(waiting, {});
            for (const auto& deliver : deliveries)
                deliver();
        }
    };

    explicit ScriptedHostResolver(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }

    void resolve(const QString& host, QObject* receiver, Callback done) override
    {
        m_script->asked.append(host);
        const QList<QHostAddress> addresses = m_script->answers.value(host);
        auto deliver = [receiver = QPointer<QObject>(receiver), addresses, done = std::move(done)] {
            if (receiver)
                QMetaObject::invokeMethod(receiver, [addresses, done] { done(addresses); }, Qt::QueuedConnection);
        };
        if (m_script->held)
            m_script->waiting.append(std::move(deliver));
        else
            deliver();
    }

private:
    std::shared_ptr<Script> m_script;
};
