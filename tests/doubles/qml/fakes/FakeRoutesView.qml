pragma Singleton
import QtQml
import QtQml.Models

// The routes page's view. It starts as the real one shows an empty back end
// (no game, no relays, the route off); a test sets what its panel shows.
// setRecentGames fills the recent games with rows, each completed with the
// defaults of a game that connects on launch.
FakeBase {
    property ListModel recentGames: ListModel {}
    fakeOnly: ["setRecentGames"]

    property string gameCover
    property bool here
    property bool canConnect
    property string connectHint
    property string statusText
    property bool statusWarns
    property bool gameAuto
    property bool gameAutoLit
    property string gameAutoNote

    property int averageMs
    property string averageNote
    property int worstMs
    property string stability
    property string stabilityText
    property string stabilityNote
    property var sessionSeries
    property string chartEmptyText

    property int relayLegMs
    property string relayLegPending
    property int gameLegMs
    property string gameLegPending
    property int legTotalMs
    property string relayName
    property string relaySublabel
    property string relayFlag
    property string serverSublabel
    property string news
    property string newsTone
    property string routesInUse
    property int routeMs
    property string routeBasis

    property var routes
    property string upcomingLine

    property string inUseServer
    property bool inUseKnown
    property string lastServer
    property bool lastServerKnown
    property string relayAddress
    property bool relayKnown

    function reset() {
        clearCalls()
        recentGames.clear()
        gameCover = ""
        here = false
        canConnect = false
        connectHint = "A lista de relays ainda não chegou"
        statusText = "Carregando a lista de relays: sem ela não há rota para ligar."
        statusWarns = false
        gameAuto = false
        gameAutoLit = false
        gameAutoNote = "desligado neste jogo"
        averageMs = -1
        averageNote = ""
        worstMs = -1
        stability = ""
        stabilityText = "--"
        stabilityNote = ""
        sessionSeries = []
        chartEmptyText = "Conecte um jogo para acompanhar o ping da partida."
        relayLegMs = -1
        relayLegPending = "sem medição"
        gameLegMs = -1
        gameLegPending = "sem jogo"
        legTotalMs = -1
        relayName = "sem rota"
        relaySublabel = "relay"
        relayFlag = ""
        serverSublabel = ""
        news = ""
        newsTone = "quiet"
        routesInUse = "nenhuma rota em uso"
        routeMs = -1
        routeBasis = ""
        routes = []
        upcomingLine = ""
        inUseServer = "nenhum servidor ativo"
        inUseKnown = false
        lastServer = "nenhum jogo selecionado"
        lastServerKnown = false
        relayAddress = "sem rota"
        relayKnown = false
    }

    function setRecentGames(rows) {
        recentGames.clear()
        for (const row of rows)
            recentGames.append(Object.assign({ name: "", cover: "", current: false, live: false, gameAuto: true,
                                               status: "auto", statusText: "Conecta ao abrir" }, row))
    }

    function toggleRoute() { record("toggleRoute", arguments) }
    function pageShown() { record("pageShown", arguments) }
    function refreshTimes() { record("refreshTimes", arguments) }

    Component.onCompleted: reset()
}
