/*
 * Replaces network probes with scripted ones: a test sets times per host, passes the functions
 * from probes() to the engine, then reads back the noted calls. The test's thread and the probing
 * threads share answers, held hosts and calls under one mutex. A call is noted before it waits, so
 * callsFor() also shows a probe that is still blocked. A host without an answer fails with -1.
 */
#pragma once

#include "latency/PingProbes.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

// Probes for a ping engine under test, answering per host instead of over the
// network. Each call is noted with the thread it ran on; the probes of a held
// host block until it is released, as a probe stuck on a silent network does.
class ProbeDesk : public std::enable_shared_from_this<ProbeDesk> {
public:
    struct Call {
        bool echo = false;
        QString host;
        int port = 0;
        int timeoutMs = 0;
        // Becomes null once the thread object is destroyed, so a noted call never points to a dead
        // thread.
        QPointer<QThread> thread;
    };

    // The desk must be owned by a shared_ptr, or weak_from_this() in probes() would give an empty
    // pointer.
    static std::shared_ptr<ProbeDesk> create() { return std::shared_ptr<ProbeDesk>(new ProbeDesk); }

    void answer(const QString& host, int echoMs, int connectMs)
    {
        const std::lock_guard lock(m_mutex);
        m_answers[host] = {echoMs, connectMs};
    }
    void hold(const QString& host)
    {
        const std::lock_guard lock(m_mutex);
        m_held.insert(host, true);
    }
    void release(const QString& host)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.remove(host);
        }
        // Probes of different hosts wait on one condition, so all are woken; waking one might pick
        // a host still held.
        m_released.notify_all();
    }
    void releaseAll()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.clear();
        }
        m_released.notify_all();
    }

    QList<Call> callsFor(const QString& host) const
    {
        const std::lock_guard lock(m_mutex);
        QList<Call> found;
        for (const Call& call : m_calls) {
            if (call.host == host)
                found.append(call);
        }
        return found;
    }

    PingProbes probes()
    {
        // Weak, so probes kept by an engine do not keep the desk alive; afterwards they give -1.
        std::weak_ptr<ProbeDesk> desk = weak_from_this();
        PingProbes probes;
        probes.icmp = [desk](const QString& host, int timeoutMs) {
            const auto self = desk.lock();
            return self ? self->take({true, host, 0, timeoutMs, QThread::currentThread()}) : -1;
        };
        probes.tcp = [desk](const QString& host, int port, int timeoutMs) {
            const auto self = desk.lock();
            return self ? self->take({false, host, port, timeoutMs, QThread::currentThread()}) : -1;
        };
        return probes;
    }

private:
    struct Answer {
        int echoMs = -1;
        int connectMs = -1;
    };

    ProbeDesk() = default;

    int take(const Call& call)
    {
        std::unique_lock lock(m_mutex);
        m_calls.append(call);
        m_released.wait(lock, [&] { return !m_held.contains(call.host); });
        // Read after the wait, so an answer set while the host was held is used.
        const Answer answer = m_answers.value(call.host);
        return call.echo ? answer.echoMs : answer.connectMs;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_released;
    QHash<QString, Answer> m_answers;
    QHash<QString, bool> m_held;
    QList<Call> m_calls;
};
