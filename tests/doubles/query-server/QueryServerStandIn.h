#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>

#include <cstdint>

class QTcpSocket;

// A query server on 127.0.0.1 for the proxy's tests. Each client's 2-byte
// question (the game's port) is recorded; the answer follows the behaviour
// set at the time the question is complete. Lives on the thread that made it.
class QueryServerStandIn : public QObject {
    Q_OBJECT

public:
    enum class Behaviour {
        Answer,       // the destination set below, then close
        Zeros,        // six zero bytes, as for a connection sluicer does not know
        Silent,       // never answer, never close
        CloseAtOnce,  // close as soon as a client arrives
    };

    explicit QueryServerStandIn(QObject* parent = nullptr);
    ~QueryServerStandIn() override;

    // Listens on a port of the system's choice as `ownerUid` would: the
    // listener is made and every client accepted under that account (another
    // account than ours takes root). False on failure.
    bool listen(std::uint32_t ownerUid);
    quint16 port() const { return m_port; }

    void setBehaviour(Behaviour behaviour) { m_behaviour = behaviour; }
    // IPv4 in host order; a zero address or port may be given on purpose.
    void setDestination(std::uint32_t address, std::uint16_t port);

    // The game ports asked about, in order.
    QList<quint16> questions() const { return m_questions; }

private:
    void onConnection();
    void onReadable(QTcpSocket* client);

    int m_listener = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::uint32_t m_ownerUid = 0;
    quint16 m_port = 0;
    Behaviour m_behaviour = Behaviour::Answer;
    std::uint32_t m_address = 0;
    std::uint16_t m_destinationPort = 0;
    QList<quint16> m_questions;
};
