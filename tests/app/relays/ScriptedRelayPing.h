#pragma once

#include "relays/RelayScanWorker.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// A relay probe for the scanner's worker thread: answers by port from a
// table (-1 for a port it lacks), records each call, and can hold the call
// for one port until the test releases it. Its state is shared with every
// copy of the probe, so `holders` tells how many copies are still alive.
class ScriptedRelayPing {
public:
    struct Call {
        QString host;
        int port = 0;
        int timeoutMs = 0;
    };

    explicit ScriptedRelayPing(QHash<int, int> rttByPort = {})
        : m_state(std::make_shared<State>())
    {
        m_state->rttByPort = std::move(rttByPort);
    }

    RelayScanWorker::RelayPing function() const
    {
        return [state = m_state](const QString& host, int port, int timeoutMs) {
            std::unique_lock lock(state->mutex);
            state->calls.append({host, port, timeoutMs});
            if (state->heldPort == port && !state->released) {
                state->entered = true;
                state->changed.notify_all();
                if (state->holdLimit)
                    state->changed.wait_for(lock, *state->holdLimit, [&] { return state->released; });
                else
                    state->changed.wait(lock, [&] { return state->released; });
            }
            return state->rttByPort.value(port, -1);
        };
    }

    // Calls to the port wait for release(), or at most `limit` when given.
    void holdAt(int port, std::optional<std::chrono::milliseconds> limit = std::nullopt)
    {
        std::lock_guard lock(m_state->mutex);
        m_state->heldPort = port;
        m_state->holdLimit = limit;
        m_state->released = false;
        m_state->entered = false;
    }

    // A held call has begun.
    bool waitEntered()
    {
        std::unique_lock lock(m_state->mutex);
        return m_state->changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_state->entered; });
    }

    void release()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->released = true;
        m_state->changed.notify_all();
    }

    QList<Call> calls() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->calls;
    }

    QList<int> calledPorts() const
    {
        QList<int> ports;
        for (const Call& call : calls())
            ports << call.port;
        return ports;
    }

    // Copies of the probe alive besides this one.
    long holders() const { return m_state.use_count() - 1; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QHash<int, int> rttByPort;
        QList<Call> calls;
        int heldPort = 0;
        std::optional<std::chrono::milliseconds> holdLimit;
        bool released = false;
        bool entered = false;
    };

    std::shared_ptr<State> m_state;
};
