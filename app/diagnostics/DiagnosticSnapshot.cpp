/*
 * Turns the readers into one flat JSON object. Each group's reader is called once before the
 * object is built, so the values of a group come from the same call.
 */
#include "diagnostics/DiagnosticSnapshot.h"

namespace {

// Calling an empty std::function would throw; Value{} gives the struct's own defaults instead,
// such as -1 for pingMs.
template <typename Value>
Value read(const std::function<Value()>& reader)
{
    return reader ? reader() : Value{};
}

} // namespace

QJsonObject buildDiagnosticSnapshot(const DiagnosticSources& sources)
{
    const DiagnosticSources::Connection conn = read(sources.connection);
    const DiagnosticSources::GameServer server = read(sources.gameServer);
    const DiagnosticSources::RunningGame running = read(sources.runningGame);
    const DiagnosticSources::AutoSwitch autoSwitch = read(sources.autoSwitch);
    // "jogoDaSessao" is the session's game only while connected, and otherwise the selected one.
    // Connected for game A with B selected, it holds A and "jogoNaTela" holds B; disconnected,
    // both hold B.
    QJsonObject snapshot{
        {QStringLiteral("conectado"), conn.connected},
        {QStringLiteral("rota"), conn.routeLabel},
        {QStringLiteral("pingRotaMs"), conn.pingMs},
        {QStringLiteral("pingMedioMs"), conn.avgPingMs},
        {QStringLiteral("jitterMs"), conn.jitterMs},
        {QStringLiteral("perdaPct"), conn.lossPct},
        {QStringLiteral("sessaoSeg"), conn.elapsedSec},
        {QStringLiteral("jogoDaSessao"), conn.connected ? conn.sessionGame : conn.gameName},
        {QStringLiteral("jogoNaTela"), conn.gameName},
        {QStringLiteral("jogoAberto"), running.name},
        {QStringLiteral("processoDoJogo"), running.process},
        {QStringLiteral("servidorDoJogo"), server.mainServer},
        {QStringLiteral("pelaRota"), server.viaRoute},
        {QStringLiteral("pingDiretoMs"), server.directMs},
        {QStringLiteral("pingDoJogoMs"), server.gameMs},
        {QStringLiteral("conexaoAutomatica"), autoSwitch.enabled},
        {QStringLiteral("notaAutomatica"), autoSwitch.directNote},
        {QStringLiteral("rotasCarregadas"), sources.loadedRoutes ? sources.loadedRoutes() : 0},
    };
    if (!conn.error.isEmpty())
        snapshot.insert(QStringLiteral("erroDaConexao"), conn.error);
    return snapshot;
}
