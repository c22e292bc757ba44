import QtQuick
import QtQuick.Controls
import Quorvel
import Quorvel.Core

// The frameless window's own title bar: it moves, minimises and closes the
// window, names the route while one is on and holds the global auto-connect switch.
Rectangle {
    id: bar

    // Any QQuickWindow, a view included, hence not typed as the QML Window.
    readonly property var window: Window.window
    readonly property bool connected: Conn.connected
    // On, but its tunnel does not carry the game yet: starting, not connected.
    readonly property bool starting: connected && Conn.tunnelStarting
    // Connected means this: the tunnel carries the game.
    readonly property bool carrying: Conn.carrying
    // On with no tunnel coming (it could not be planned): the game goes direct.
    readonly property bool withoutTunnel: connected && !starting && !carrying
    // The last route went off because its tunnel failed, or the one on has
    // none: said here until a new start.
    readonly property bool routeFailed: Conn.routeFailure !== ""
    readonly property bool autoOn: Auto.enabled
    // Endless animations stop while nobody can see them.
    readonly property bool onScreen: window !== null && window.visible && window.visibility !== Window.Minimized

    implicitHeight: 42
    color: Theme.bgDeeper

    MouseArea {
        id: dragArea
        objectName: "dragArea"

        property point pressPoint

        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        // Only a pointer drags the window: a screen reader has nothing to press here.
        Accessible.ignored: true
        // Without a window manager (as under Xvfb) there is no system move:
        // the bar then follows the pointer's travel itself.
        property bool selfMove: false

        onPressed: mouse => {
            pressPoint = Qt.point(mouse.x, mouse.y)
            selfMove = bar.window !== null && !bar.window.startSystemMove()
        }
        onPositionChanged: mouse => {
            if (!selfMove || !pressed)
                return
            bar.window.x += mouse.x - pressPoint.x
            bar.window.y += mouse.y - pressPoint.y
        }
        onReleased: selfMove = false
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.line
    }

    Row {
        id: leftGroup
        objectName: "leftGroup"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 5
            color: Theme.accent
            Text {
                anchors.centerIn: parent
                text: "Q"
                color: Theme.accentInk
                font.family: Theme.fontDisplay
                font.pixelSize: 13
                font.weight: Font.Black
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "QUORVEL"
            color: Theme.fg2
            font.family: Theme.fontDisplay
            font.pixelSize: 12
            font.weight: Font.DemiBold
            font.letterSpacing: 2.6
        }
        Rectangle {
            objectName: "routeDivider"
            visible: bar.connected || bar.routeFailed
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 14
            color: Theme.line2
        }
        Row {
            objectName: "routeState"
            visible: bar.connected || bar.routeFailed
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Rectangle {
                id: dot
                anchors.verticalCenter: parent.verticalCenter
                width: 7
                height: 7
                radius: 3.5
                color: bar.starting ? Theme.fg4 : bar.carrying ? Theme.accent
                       : bar.withoutTunnel ? Theme.warn : Theme.danger
                SequentialAnimation on opacity {
                    objectName: "pulse"
                    running: bar.carrying && bar.onScreen
                    loops: Animation.Infinite
                    NumberAnimation { to: 0.35; duration: 900; easing.type: Easing.InOutSine }
                    NumberAnimation { to: 1.0; duration: 900; easing.type: Easing.InOutSine }
                }
            }
            Text {
                objectName: "routeText"
                anchors.verticalCenter: parent.verticalCenter
                // A long label is cut before it reaches the pill or the window buttons.
                readonly property real room: (autoPill.visible ? autoPill.x : windowButtons.x) - 12
                                             - leftGroup.x - parent.x - x
                width: Math.max(0, Math.min(implicitWidth, room))
                elide: Text.ElideRight
                text: bar.starting ? qsTr("Ligando o túnel · %1").arg(Conn.routeLabel)
                      : bar.carrying ? qsTr("Conectado · %1").arg(Conn.routeLabel)
                      : bar.withoutTunnel ? qsTr("Rota sem túnel · %1").arg(Conn.routeFailure)
                      : qsTr("Rota desligada · %1").arg(Conn.routeFailure)
                textFormat: Text.PlainText
                color: bar.starting || bar.carrying ? Theme.fg3 : Theme.warn
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
        }
    }

    Rectangle {
        id: autoPill
        objectName: "autoPill"
        visible: Auth.authenticated
        anchors.right: windowButtons.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 28
        width: pillContent.implicitWidth + 20
        radius: 14
        border.width: 1
        color: bar.autoOn ? Qt.rgba(0.23, 0.47, 1, 0.08) : Qt.rgba(1, 1, 1, 0.03)
        border.color: bar.autoOn ? Qt.rgba(0.23, 0.47, 1, 0.4) : Theme.line2

        Row {
            id: pillContent
            anchors.centerIn: parent
            spacing: 8
            Glyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 13
                height: 13
                name: "bolt"
                stroke: 1.8
                ink: bar.autoOn ? Theme.accent : Theme.fg4
            }
            Text {
                objectName: "autoLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: bar.autoOn ? qsTr("Conexão automática ligada") : qsTr("Conexão automática desligada")
                color: bar.autoOn ? Theme.fg2 : Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 11
            }
            AppSwitch {
                objectName: "autoSwitch"
                Accessible.name: qsTr("Conexão automática")
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 18
                checked: bar.autoOn
                onToggled: value => Auto.enabled = value
            }
        }
    }

    Row {
        id: windowButtons
        objectName: "windowButtons"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Repeater {
            model: ["minimize", "close"]

            delegate: Button {
                id: windowButton

                required property string modelData
                required property int index

                objectName: modelData + "Button"
                width: 44
                height: bar.height
                padding: 0
                hoverEnabled: true
                focusPolicy: Qt.TabFocus
                Accessible.name: modelData
                onClicked: index === 0 ? bar.window.showMinimized() : bar.window.close()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()

                background: Rectangle {
                    objectName: "buttonBackground"
                    color: !windowButton.hovered ? "transparent"
                         : windowButton.index === 0 ? Theme.surface2 : "#e94a5e"
                    border.width: windowButton.visualFocus ? 1 : 0
                    border.color: Theme.line3
                    Rectangle {
                        visible: windowButton.index === 0
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: parent.height * 0.4
                        color: Theme.line
                    }
                }
                contentItem: Item {
                    Glyph {
                        objectName: "buttonGlyph"
                        anchors.centerIn: parent
                        width: 15
                        height: 15
                        name: windowButton.modelData
                        stroke: 1.6
                        ink: windowButton.index === 1 && windowButton.hovered ? "#ffffff" : Theme.fg3
                    }
                }
            }
        }
    }
}
