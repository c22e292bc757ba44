import QtQuick
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "../controls/OutsideValues.js" as OutsideValues

// The latency to three public resolvers (or the hosts that stand in for
// them), the active interfaces and the system's DNS servers, as Net last read
// them; showing the page measures nothing, only the button does, and the
// card says when it last did and whether anything answered.
Item {
    id: page

    readonly property var targetNames: listOf(Net.targetNames)
    // key: the row's name for tests and tools, whatever the target is called.
    readonly property var targets: [
        { key: "Cloudflare", label: nameOf(0, "Cloudflare"), value: figureOf(Net.pingCloudflare) },
        { key: "Google", label: nameOf(1, "Google"), value: figureOf(Net.pingGoogle) },
        { key: "Quad9", label: nameOf(2, "Quad9"), value: figureOf(Net.pingQuad9) },
    ]
    readonly property bool noneAnswered: targets.every(target => target.value < 0)
    readonly property string measuredTime: Net.measured ? Qt.formatTime(Net.measuredAt, "HH:mm:ss") : ""
    // The slowest target fills its track; under 50 ms the bars stay short.
    readonly property int scale: Math.max(50, targets[0].value, targets[1].value, targets[2].value)
    readonly property var interfaces: listOf(Net.interfaces)
    readonly property var dnsServers: listOf(Net.dnsServers)
    // One width for every row's figure, so the bars line up: the widest a
    // figure gets, a silent target's words in this language or a long ping.
    readonly property int valueWidth: Math.ceil(Math.max(silentMetrics.advanceWidth, pingMetrics.advanceWidth)) + 2

    TextMetrics {
        id: silentMetrics
        font.family: Theme.fontMono
        font.pixelSize: 14
        text: qsTr("sem resposta")
    }

    TextMetrics {
        id: pingMetrics
        font.family: Theme.fontMono
        font.pixelSize: 14
        text: "9999 ms"
    }

    function listOf(value) { return OutsideValues.list(value) }
    function figureOf(value) { return OutsideValues.figure(value) }
    function textOf(value) { return OutsideValues.text(value) }

    function nameOf(index, fallback) {
        const name = targetNames[index]
        return typeof name === "string" && name !== "" ? name : fallback
    }

    function measureStatus() {
        if (Net.measuring)
            return qsTr("Medindo os destinos...")
        if (!Net.measured)
            return qsTr("Ainda não medido. Use Atualizar para medir.")
        if (noneAnswered)
            return qsTr("Nenhum destino respondeu (%1). Confira a conexão com a internet.").arg(measuredTime)
        return qsTr("Medido às %1").arg(measuredTime)
    }

    // A target that stayed silent says so once something was measured.
    function valueText(value) {
        if (value >= 0)
            return value + " ms"
        return Net.measured ? qsTr("sem resposta") : "—"
    }

    function addressLine(entry) {
        const address = textOf(entry.address)
        const hardware = textOf(entry.hardware)
        return hardware === "" ? address : address + "  ·  " + hardware
    }

    component Caption: Text {
        Layout.fillWidth: true
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 10
        font.letterSpacing: 1.1
        elide: Text.ElideRight
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            id: header
            Layout.fillWidth: true
            spacing: 0

            PageHeading {
                objectName: "heading"
                Layout.fillWidth: true
                Layout.preferredWidth: (header.width - refreshButton.implicitWidth) / 2
                title: qsTr("Rede local")
                description: qsTr("Latência da sua rede até os destinos de referência.")
            }

            Item {
                Layout.fillWidth: true
                Layout.preferredWidth: (header.width - refreshButton.implicitWidth) / 2
            }

            AppButton {
                id: refreshButton
                objectName: "refreshButton"
                ghost: true
                implicitWidth: 140
                text: Net.measuring ? qsTr("Medindo...") : qsTr("Atualizar")
                enabled: !Net.measuring
                onClicked: {
                    if (!Net.measuring)
                        Net.refresh()
                }
            }
        }

        Rectangle {
            objectName: "latencyCard"
            Layout.fillWidth: true
            Layout.preferredHeight: 168
            radius: 10
            color: Theme.surface

            Column {
                id: latencyColumn
                anchors.fill: parent
                anchors.margins: 20
                spacing: 8

                RowLayout {
                    width: latencyColumn.width
                    spacing: 16

                    Text {
                        text: qsTr("Latência por destino")
                        color: Theme.fg
                        font.family: Theme.fontDisplay
                        font.pixelSize: 18
                    }

                    Text {
                        objectName: "measureStatus"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: page.measureStatus()
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Net.measured && !Net.measuring && page.noneAnswered ? Theme.warn : Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 12
                    }
                }

                Repeater {
                    model: page.targets

                    RowLayout {
                        required property var modelData

                        objectName: "target" + modelData.key
                        width: latencyColumn.width
                        spacing: 18

                        Text {
                            objectName: "name"
                            Layout.preferredWidth: 95
                            text: modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.fg2
                            font.family: Theme.fontSans
                            font.pixelSize: 13
                        }

                        Rectangle {
                            objectName: "track"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 6
                            radius: 3
                            color: Theme.surface3

                            Rectangle {
                                objectName: "fill"
                                height: parent.height
                                radius: 3
                                color: Theme.cyan
                                width: modelData.value < 0 ? 0 : parent.width * modelData.value / page.scale
                            }
                        }

                        Text {
                            objectName: "value"
                            Layout.preferredWidth: page.valueWidth
                            horizontalAlignment: Text.AlignRight
                            text: page.valueText(modelData.value)
                            color: Theme.fg
                            font.family: Theme.fontMono
                            font.pixelSize: 14
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            Rectangle {
                objectName: "interfacesCard"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 9
                color: Theme.surface
                border.width: 1
                border.color: Theme.line

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 18
                    spacing: 10

                    Caption {
                        objectName: "interfacesCaption"
                        text: qsTr("INTERFACES ATIVAS  ·  %1").arg(page.interfaces.length)
                    }

                    ListView {
                        id: interfaceList
                        objectName: "interfaceList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 6
                        model: page.interfaces
                        boundsBehavior: Flickable.StopAtBounds

                        delegate: Rectangle {
                            required property var modelData
                            readonly property var entry: modelData !== null && typeof modelData === "object" ? modelData : ({})

                            width: interfaceList.width
                            height: 58
                            radius: 9
                            color: Theme.bgSub

                            Column {
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3

                                Text {
                                    objectName: "interfaceName"
                                    width: parent.width
                                    text: page.textOf(entry.name)
                                    textFormat: Text.PlainText
                                    color: Theme.fg2
                                    font.family: Theme.fontSans
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                }

                                Text {
                                    objectName: "interfaceAddress"
                                    width: parent.width
                                    text: page.addressLine(entry)
                                    textFormat: Text.PlainText
                                    color: Theme.fg4
                                    font.family: Theme.fontMono
                                    font.pixelSize: 10
                                    elide: Text.ElideRight
                                }
                            }
                        }

                        Text {
                            objectName: "noInterfaces"
                            anchors.centerIn: parent
                            visible: interfaceList.count === 0
                            text: qsTr("Nenhuma interface ativa")
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 12
                        }
                    }
                }
            }

            Rectangle {
                objectName: "dnsCard"
                Layout.preferredWidth: 320
                Layout.fillHeight: true
                radius: 9
                color: Theme.surface
                border.width: 1
                border.color: Theme.line
                clip: true

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 18
                    spacing: 10

                    Caption {
                        text: qsTr("SERVIDORES DNS")
                    }

                    Repeater {
                        model: page.dnsServers

                        Rectangle {
                            required property var modelData

                            objectName: "dnsServer"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 36
                            radius: 9
                            color: Theme.bgSub

                            Text {
                                objectName: "dnsAddress"
                                anchors.left: parent.left
                                anchors.leftMargin: 12
                                anchors.right: parent.right
                                anchors.rightMargin: 12
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.textOf(modelData)
                                textFormat: Text.PlainText
                                color: Theme.fg2
                                font.family: Theme.fontMono
                                font.pixelSize: 12
                                elide: Text.ElideRight
                            }
                        }
                    }

                    Text {
                        objectName: "noDns"
                        visible: page.dnsServers.length === 0
                        text: qsTr("DNS do sistema não informado")
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    Item {
                        Layout.fillHeight: true
                    }

                    Text {
                        Layout.fillWidth: true
                        text: qsTr("Os pings usam ICMP e caem para TCP/443 quando o destino bloqueia eco. Nenhum dado sai da máquina além das próprias sondas.")
                        wrapMode: Text.WordWrap
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                    }
                }
            }
        }
    }
}
