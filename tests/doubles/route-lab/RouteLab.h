#pragma once

#include "LabGame.h"
#include "ServiceEndpoints.h"
#include "ServiceStandIn.h"

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

class GameNetwork;
class RelayProbeServer;

// Everything a route needs around the application, in network namespaces of
// its own (root only): the game host, a router, the relays (one exit relay,
// two entries) and the game's server (GameNetwork); the service stand-in on
// the game host's loopback, whose relay list names the exit relay (with its
// probe port, which measures the server's game port in ExitLegMs) and whose
// tickets the relays accept; and the game, a copy of the game stand-in named
// like the executable of a game profile, sending datagrams to the server on
// a port of that profile's UDP ranges, and latency echo requests when told.
//
// start() puts the calling thread into the game host for the lab's life:
// what that thread starts afterwards (the application's controllers, their
// sockets, sluicer, any program) lives there, on the game host's only road
// to the server, through the router. Everything ends with the object.
class RouteLab : public QObject {
    Q_OBJECT

public:
    // The profile the game stands in for: its executable "cs2.exe" and UDP
    // ranges 27000-27200, which hold the server's game port.
    static constexpr const char* GameExecutable = "cs2";
    static constexpr const char* GameTitle = "Counter-Strike 2";
    static constexpr quint16 ServerPort = 27015;
    static constexpr int ExitServerId = 1;
    static constexpr const char* ExitCity = "Lab";
    static constexpr const char* ExitCountry = "BR";
    // The tag of the game's datagrams: "<tag>-<n>".
    static constexpr const char* DatagramTag = "lab";
    // What the exit relay's probe port answers for the server's game port.
    static constexpr int ExitLegMs = 9;

    struct Options {
        // The game stand-in program, copied under the game's name.
        QString gameStandIn;
        // The service's accounts and sessions across runs; in memory when empty.
        QString stateFile;
        // The game also sends latency echo requests to the server.
        bool gameEchoes = false;
    };

    explicit RouteLab(Options options, QObject* parent = nullptr);
    ~RouteLab() override;

    // Brings the network and the service up and enters the game host. false,
    // with errorString(), when any of it failed.
    bool start();
    // The game on the game host, as `user` when given.
    bool startGame(std::optional<std::pair<uid_t, gid_t>> user = std::nullopt);
    void stopGame();
    QString errorString() const { return m_error; }

    // The lab's addresses, as dotted text.
    static QString gameHostAddress();
    static QString exitRelayAddress();
    static QString serverAddress();
    quint16 exitRelayPort() const;
    // The game host's namespace name, for ip netns exec.
    QString gameHostNamespace() const;
    // The game host's mangle table as iptables-save writes it.
    QString gameHostMangleTable() const;
    ServiceStandIn& service() { return m_service; }
    ServiceEndpoints& endpoints() { return *m_endpoints; }
    // The exit relay's probe port, for switches and the probes it heard.
    RelayProbeServer& exitProbe() const;
    const LabGame& game() const { return m_game; }
    // "http://127.0.0.1:<port>", on the game host's loopback.
    QString serviceUrl() const { return m_service.baseUrl(); }
    // Folder of the game's copy, open to every user.
    QString programFolder() const { return m_programs.path(); }

    // The server's arrivals of the game's datagrams on its game port that
    // came from `address` (their sender as the server saw it).
    int datagramsFrom(const QString& address) const;

private:
    bool fail(const QString& problem);
    TunnelEndpoints::Relay exitRelay() const;

    Options m_options;
    QString m_error;
    std::unique_ptr<GameNetwork> m_network;
    bool m_entered = false;
    QTemporaryDir m_programs;
    ServiceStandIn m_service;
    std::optional<ServiceEndpoints> m_endpoints;
    LabGame m_game;
};
