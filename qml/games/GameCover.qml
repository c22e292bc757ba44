import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Quorvel
import Quorvel.Core

// A game's cover tile: the art cut to rounded corners with a glass finish
// (a reflection that moves on hover, a light border) and a frosted band at
// the bottom, through which the bottom of the art shows blurred, carrying the
// name and an optional badge. The art, the reflection, the band and the press
// shade are one painted picture (CoverPicture), decoded at the tile's size and
// blurred once: no offscreen layer per tile, and the same look on the
// software scene graph, which has no shader effects.
Button {
    id: control

    property string gameName: ""
    property url cover
    property string badge: ""
    property bool chosen: false
    property bool running: false
    property bool showName: true
    readonly property int corner: 14
    readonly property int frostHeight: showName ? Math.min(62, Math.max(44, height * 0.2)) : 0
    readonly property bool coverReady: art.status === CoverPicture.Ready
    // An empty, loading or failed cover shows the base colour with an icon.
    readonly property bool placeholderShown: !coverReady
    // Endless animations run only while the window is on screen.
    readonly property bool onScreen: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    text: gameName
    padding: 0
    horizontalPadding: 0
    verticalPadding: 0
    hoverEnabled: true
    Accessible.name: gameName

    background: Item {
        CoverPicture {
            id: art
            objectName: "art"
            anchors.fill: parent
            source: control.cover
            radius: control.corner
            base: Theme.surface
            zoom: control.hovered ? 1.05 : 1.0
            sheenX: control.width * (control.hovered ? -0.25 : -0.55)
            sheenOpacity: control.hovered ? 0.85 : 0.6
            bandHeight: control.frostHeight
            shade: control.pressed ? 0.2 : 0
            Behavior on zoom { NumberAnimation { duration: 320; easing.type: Easing.OutCubic } }
            Behavior on sheenX { NumberAnimation { duration: 420; easing.type: Easing.OutCubic } }
            Behavior on sheenOpacity { NumberAnimation { duration: 220 } }
        }

        Glyph {
            objectName: "placeholder"
            anchors.centerIn: parent
            width: 34
            height: 34
            name: "games"
            ink: Theme.line3
            visible: control.placeholderShown
        }

        Rectangle {
            objectName: "glassBorder"
            anchors.fill: parent
            radius: control.corner
            color: "transparent"
            border.width: control.chosen ? 2 : 1
            border.color: control.chosen ? Theme.accent
                          : control.hovered || control.visualFocus ? Qt.rgba(1, 1, 1, 0.32) : Qt.rgba(1, 1, 1, 0.12)
        }

        Rectangle {
            objectName: "topHighlight"
            visible: !control.chosen
            y: 1
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.max(0, control.width - 2 * control.corner)
            height: 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 0.3; color: Qt.rgba(1, 1, 1, 0.35) }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
    }

    contentItem: Item {
        Rectangle {
            objectName: "runningPill"
            visible: control.running
            x: 9
            y: 9
            width: pillRow.implicitWidth + 14
            height: 20
            radius: 10
            color: Qt.rgba(0.03, 0.04, 0.06, 0.7)
            border.width: 1
            border.color: Qt.rgba(0.23, 0.47, 1, 0.4)

            Row {
                id: pillRow
                anchors.centerIn: parent
                spacing: 5

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: Theme.accent

                    // On screen only: a tile on a page not shown would still
                    // have the whole window drawn for each step.
                    SequentialAnimation on opacity {
                        objectName: "pulse"
                        running: control.running && control.onScreen && control.visible
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.3; duration: 850 }
                        NumberAnimation { to: 1.0; duration: 850 }
                    }
                }

                Text {
                    text: qsTr("ABERTO")
                    textFormat: Text.PlainText
                    color: Theme.accent
                    font.family: Theme.fontSans
                    font.pixelSize: 8
                    font.letterSpacing: 1.1
                    font.weight: Font.Bold
                }
            }
        }

        Rectangle {
            objectName: "chosenDisc"
            visible: control.chosen
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 9
            width: 22
            height: 22
            radius: 11
            color: Theme.accent

            Glyph {
                anchors.centerIn: parent
                width: 12
                height: 12
                name: "check"
                stroke: 2.4
                ink: Theme.accentInk
            }
        }

        Column {
            id: nameBlock
            objectName: "nameBlock"
            visible: control.showName
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 11
            anchors.rightMargin: 11
            height: control.frostHeight
            spacing: 2
            topPadding: control.badge !== ""
                        ? Math.max(5, (control.frostHeight - nameText.height - badgeText.height - 2) / 2)
                        : (control.frostHeight - nameText.height) / 2

            Text {
                id: nameText
                objectName: "name"
                width: parent.width
                text: control.gameName
                textFormat: Text.PlainText
                color: "#ffffff"
                font.family: Theme.fontDisplay
                font.pixelSize: control.width < 150 ? 12 : 13
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                // A long name elides on a narrow cover; hovering shows it whole.
                WholeTextTip { source: parent }
            }

            Text {
                id: badgeText
                objectName: "badge"
                visible: control.badge !== ""
                width: parent.width
                text: control.badge.toUpperCase()
                textFormat: Text.PlainText
                color: Qt.rgba(0.23, 0.47, 1, 0.85)
                font.family: Theme.fontSans
                font.pixelSize: 8
                // A narrow cover (the dashboard's shelf at the smallest
                // window) has no room for the spaced-out badge in English
                // and Spanish.
                font.letterSpacing: control.width < 120 ? 0.3 : 1.1
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
    }
}
