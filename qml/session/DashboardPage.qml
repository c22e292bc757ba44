import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "../controls/OutsideValues.js" as OutsideValues

// The start page: the selected game in a hero banner with its best route and
// the ping with and without it, and a shelf of quick-access covers sized to
// the height the hero leaves, so the page never scrolls.
Item {
    id: page

    signal goRoutes()
    signal goGames()

    readonly property bool hasGame: Conn.gameName !== ""
    // Reading the revision and count first makes the lookup run again on new
    // measurements or a new relay list.
    readonly property var selected: (Routes.revision, Routes.count, mapOrEmpty(Routes.byId(Choice.selectedId)))
    readonly property bool ready: selected.id !== undefined && selected.id !== null
    readonly property bool here: Conn.routeOnSelectedGame
    readonly property string routeName: here ? Conn.routeLabel
                                        : ready ? textOf(selected.city) + ", " + textOf(selected.country)
                                        : ""
    // The route's figure is the one the routes page shows for it; the ping to
    // the relay alone stands in only while there is none, and says so.
    readonly property string routeFigureText: RoutesView.routeMs >= 0 ? qsTr("%1 ms até o jogo").arg(RoutesView.routeMs)
                                              : RoutesView.relayLegMs >= 0 ? qsTr("%1 ms até o relay").arg(RoutesView.relayLegMs)
                                              : ""
    readonly property var chosenGame: (Games.count, mapOrEmpty(Games.find(Conn.gameName)))
    readonly property var quickList: (Games.count, Games.quickRevision, listOrEmpty(Games.quickAccess(60)))
    readonly property string heroCover: artOf(textOf(chosenGame.name) !== "" ? chosenGame
                                              : quickList.length > 0 ? mapOrEmpty(quickList[0])
                                              : ({}))
    // The last route went off because its tunnel failed, or the one on has
    // none; a new start clears it.
    readonly property bool routeFailed: Conn.routeFailure !== ""
    // On here, but carrying nothing until its tunnel is up.
    readonly property bool starting: here && Conn.tunnelStarting
    // On here and its tunnel carries the game: only then is the route in use.
    readonly property bool carrying: here && Conn.carrying
    // On here with no tunnel coming: the game goes direct.
    readonly property bool withoutTunnel: here && !starting && !carrying
    readonly property string caption: starting ? qsTr("LIGANDO O TÚNEL")
                                      : carrying ? qsTr("SESSÃO ATIVA")
                                      : withoutTunnel ? qsTr("ROTA SEM TÚNEL")
                                      : routeFailed ? qsTr("ROTA DESLIGADA")
                                      : Conn.connected ? qsTr("ROTA LIGADA EM %1").arg(Conn.sessionGame.toUpperCase())
                                      : hasGame ? qsTr("JOGO ESCOLHIDO")
                                      : qsTr("PRONTO PARA CONECTAR")
    // A route on here that carries nothing has no figure of its own to show.
    readonly property string bestRouteText: starting ? qsTr("Ligando o túnel · %1").arg(routeName)
                                            : withoutTunnel ? qsTr("Rota sem túnel · %1").arg(routeName)
                                            : (carrying ? qsTr("Rota em uso: %1") : qsTr("Melhor rota agora: %1")).arg(routeName)
                                              + (routeFigureText !== "" ? "  ·  " + routeFigureText : "")
    // Loading, an empty list or a chosen relay gone from it: never a word
    // that could be read as the route being off.
    readonly property string noRouteText: !Routes.loaded ? qsTr("Carregando as rotas...")
                                          : Routes.count === 0 ? qsTr("Nenhum relay disponível no momento.")
                                          : qsTr("A rota escolhida saiu da lista de relays.")

    // What the back end hands over is read defensively: a missing key or a
    // value of the wrong type shows as the empty state, never as "undefined".
    function mapOrEmpty(value) {
        return value !== null && typeof value === "object" && typeof value.length !== "number" ? value : ({})
    }

    function listOrEmpty(value) { return OutsideValues.list(value) }
    function textOf(value) { return OutsideValues.text(value) }

    function urlOf(value) {
        return typeof value === "string" ? value : ""
    }

    function artOf(entry) {
        return urlOf(entry.hero) !== "" ? urlOf(entry.hero) : urlOf(entry.cover)
    }

    function badgeOf(entry) {
        return entry.isApp === true ? qsTr("Aplicativo") : entry.hasProfile === true ? qsTr("Rota otimizada") : ""
    }

    // The selection marks the game as used, which reorders the shelf: made at
    // once, this click would land on the cover that moves into its place.
    function openGame(name) {
        page.goRoutes()
        Qt.callLater(() => Conn.selectGame(name))
    }

    component Label10: Text {
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 10
        font.letterSpacing: 1.6
        font.weight: Font.DemiBold
    }

    component HeroArt: Rectangle {
        id: heroArt

        radius: 16
        color: Theme.surface

        // Painted and cut to the corners without an offscreen layer, so the
        // software scene graph draws it the same.
        CoverPicture {
            objectName: "heroImage"
            anchors.fill: parent
            source: page.heroCover
            radius: heroArt.radius
            artOpacity: page.hasGame ? 0.9 : 0.6
        }

        Rectangle {
            anchors.fill: parent
            radius: heroArt.radius
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "#f505060a" }
                GradientStop { position: 0.45; color: "#cc05060a" }
                GradientStop { position: 1.0; color: "#3005060a" }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: heroArt.radius
            gradient: Gradient {
                GradientStop { position: 0.5; color: "#00000000" }
                GradientStop { position: 1.0; color: "#b005060a" }
            }
        }

        // The accent along the top edge: the top two rows of a rounded shape,
        // so it follows the corners.
        Item {
            width: parent.width
            height: 2
            clip: true

            Rectangle {
                width: parent.width
                height: 2 * heroArt.radius
                radius: heroArt.radius
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.accent }
                    GradientStop { position: 0.35; color: Qt.rgba(0.23, 0.47, 1, 0.15) }
                    GradientStop { position: 1.0; color: "transparent" }
                }
            }
        }

        Rectangle {
            anchors.fill: parent
            radius: heroArt.radius
            color: "transparent"
            border.width: 1
            border.color: Qt.rgba(1, 1, 1, 0.06)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 16

        HeroArt {
            id: hero
            objectName: "hero"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(190, Math.min(250, page.height * 0.32))

            Column {
                anchors.left: parent.left
                anchors.leftMargin: 32
                anchors.verticalCenter: parent.verticalCenter
                width: hero.width * 0.6
                spacing: 8

                Label10 {
                    objectName: "caption"
                    width: parent.width
                    text: page.caption
                    textFormat: Text.PlainText
                    color: page.carrying ? Theme.accent : page.withoutTunnel || page.routeFailed ? Theme.warn : Theme.fg4
                    elide: Text.ElideRight
                }

                Text {
                    objectName: "routeFailure"
                    visible: page.routeFailed
                    width: parent.width
                    text: Conn.routeFailure
                    textFormat: Text.PlainText
                    color: Theme.warn
                    font.family: Theme.fontSans
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    WholeTextTip { source: parent }
                }

                Text {
                    objectName: "title"
                    width: parent.width
                    text: page.hasGame ? Conn.gameName : qsTr("Escolha seu jogo")
                    textFormat: Text.PlainText
                    color: "#ffffff"
                    font.family: Theme.fontDisplay
                    font.pixelSize: 42
                    font.bold: true
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }

                // With the route on here it names the route in use, listed or not.
                Row {
                    objectName: "bestRoute"
                    visible: page.here || page.ready
                    spacing: 9

                    Flag {
                        objectName: "flag"
                        width: 24
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        code: page.here ? RoutesView.relayFlag : page.textOf(page.selected.flag)
                    }

                    Text {
                        objectName: "bestRouteText"
                        width: Math.min(implicitWidth, hero.width * 0.6 - 24 - 9)
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.bestRouteText
                        textFormat: Text.PlainText
                        color: Theme.fg2
                        font.family: Theme.fontSans
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                }

                Text {
                    objectName: "noRoute"
                    visible: !page.here && !page.ready
                    text: page.noRouteText
                    textFormat: Text.PlainText
                    color: Theme.fg3
                    font.family: Theme.fontSans
                    font.pixelSize: 14
                }

                Row {
                    topPadding: 10
                    spacing: 10

                    AppButton {
                        objectName: "openButton"
                        width: 210
                        height: 44
                        text: page.hasGame ? qsTr("Abrir página do jogo") : qsTr("Abrir biblioteca")
                        onClicked: page.hasGame ? page.goRoutes() : page.goGames()
                    }

                    AppButton {
                        objectName: "libraryButton"
                        visible: page.hasGame
                        ghost: true
                        width: 140
                        height: 44
                        text: qsTr("Biblioteca")
                        onClicked: page.goGames()
                    }
                }
            }

            PingCompare {
                objectName: "pingCompare"
                anchors.right: parent.right
                anchors.rightMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(380, hero.width * 0.36)
                visible: page.hasGame && width >= 300
                // The route's one figure: the chosen route's estimate until
                // the route is on here, the only time the comparison takes it.
                estimateMs: RoutesView.routeMs
            }
        }

        Text {
            objectName: "quickHeading"
            Layout.fillWidth: true
            text: qsTr("Acesso rápido")
            color: Theme.fg
            font.family: Theme.fontDisplay
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }

        Item {
            id: shelf
            objectName: "shelf"
            Layout.fillWidth: true
            Layout.fillHeight: true

            readonly property int gap: 14
            readonly property int rows: Math.max(1, Math.floor((height + gap) / (150 + gap)))
            readonly property int coverH: Math.floor((height - gap * (rows - 1)) / rows)
            readonly property int coverW: Math.round(coverH / 1.5)
            readonly property int cols: Math.max(1, Math.floor((width + gap) / (coverW + gap)))
            // Before the layout gives the shelf a height there is nothing to show.
            readonly property var wanted: coverH > 0 ? page.quickList.slice(0, cols * rows) : []
            // What the covers show. The list is made anew while the layout
            // settles and whenever the catalogue reloads, and each new list
            // would make every cover again: only a change of what they show does.
            property var cells: []

            function keep(list) {
                if (JSON.stringify(list) !== JSON.stringify(cells))
                    cells = list
            }

            onWantedChanged: keep(wanted)
            Component.onCompleted: keep(wanted)

            Grid {
                objectName: "shelfGrid"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                columns: shelf.cols
                spacing: shelf.gap

                Repeater {
                    model: shelf.cells

                    GameCover {
                        required property var modelData
                        readonly property var entry: page.mapOrEmpty(modelData)

                        width: shelf.coverW
                        height: shelf.coverH
                        gameName: page.textOf(entry.name)
                        cover: page.urlOf(entry.cover)
                        badge: page.badgeOf(entry)
                        running: gameName !== "" && Detector.runningGame === gameName
                        onClicked: page.openGame(gameName)
                    }
                }
            }
        }
    }
}
