import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Quorvel
import Quorvel.Core
import "../controls/OutsideValues.js" as OutsideValues

// The user's window on the system boost: memory load and frees, the game
// boost and its tweaks, the PC clean-up and what Linux offers a game.
// Every text, list and switch is a binding on Boost; the page keeps nothing.
Item {
    id: page

    readonly property color loadColor: Boost.memoryLoad >= 85 ? Theme.danger
                                       : Boost.memoryLoad >= 70 ? Theme.warn
                                       : Theme.cyan
    readonly property var thresholdOptions: [
        { label: "75%", value: 75 },
        { label: "85%", value: 85 },
        { label: "90%", value: 90 },
    ]

    // A back-end list as an array; anything else shows as no rows.
    function listOf(value) {
        return OutsideValues.list(value)
    }

    // One key of a back-end map as text; a missing entry or key reads empty.
    function textOf(entry, key) {
        const value = entry ? entry[key] : undefined
        return value === undefined || value === null ? "" : String(value)
    }

    // A clean-up size from megabytes; -1 (not measured yet) and anything
    // that is no number read as a dash.
    function sizeText(mb) {
        if (typeof mb !== "number" || isNaN(mb) || mb < 0)
            return "\u2014"
        if (mb >= 1024)
            return (mb / 1024).toFixed(1) + " GB"
        return Math.round(mb) + " MB"
    }

    function sourceLabel(source) {
        switch (source) {
        case "auto":
        case "Automática":
            return qsTr("Automática")
        case "manual":
            return qsTr("Manual")
        case "deep":
        case "Profunda":
            return qsTr("Profunda")
        }
        return source === undefined || source === null ? "" : String(source)
    }

    function boostTitle() {
        if (Boost.boostActive)
            return Boost.boostGame
        if (Detector.runningGame !== "")
            return Detector.runningGame
        return qsTr("Nenhum jogo aberto")
    }

    // The steps of the applied boost that are in effect ("Ativo", "Já
    // estava", calmed apps): a boost none of whose steps took is not active.
    readonly property int stepsInEffect: listOf(Boost.boostSteps).filter(step => step && step.ok === true).length
    readonly property int stepCount: listOf(Boost.boostSteps).length
    readonly property bool boostWorking: Boost.boostActive && stepsInEffect > 0

    function boostStatus() {
        if (Boost.boostActive && stepCount === 0)
            return qsTr("Aplicando o boost...")
        if (Boost.boostActive && stepsInEffect === 0)
            return qsTr("Nenhum ajuste em vigor")
        if (Boost.boostActive)
            return qsTr("Ativo: %1 de %2 ajustes em vigor").arg(stepsInEffect).arg(stepCount)
        if (Boost.boostEnabled)
            return qsTr("Abra um jogo do catálogo")
        return qsTr("Boost desligado")
    }

    function gigabytes(value) {
        return (typeof value === "number" && isFinite(value) ? value : 0).toFixed(1)
    }

    component Panel: Rectangle {
        id: panel

        property string title: ""
        property string caption: ""
        default property alias content: body.data
        // The height that shows everything inside, margins included.
        readonly property real fullHeight: column.implicitHeight + 2 * column.anchors.margins

        // Never shorter than what it holds: a short window scrolls the page
        // instead of cutting a panel's end.
        Layout.minimumHeight: fullHeight

        radius: 10
        color: Theme.surface
        border.width: 1
        border.color: Theme.line

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 18
            spacing: 10

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                ClippedText {
                    Layout.fillWidth: true
                    text: panel.title
                    color: Theme.fg
                    font.family: Theme.fontDisplay
                    font.pixelSize: 17
                }

                Text {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: panel.caption
                    textFormat: Text.PlainText
                    color: Theme.fg4
                    font.family: Theme.fontSans
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                }
            }

            ColumnLayout {
                id: body
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 10
            }
        }
    }

    component Toggle: RowLayout {
        id: toggle

        property string label
        property string hint: ""
        property alias checked: toggleSwitch.checked
        // False for a setting this system does not have: the row only says so.
        property bool offered: true
        // False while what the switch asks for cannot be done here: it shows
        // off and cannot be turned on, and the hint says why. The user's
        // stored choice stays for when it can.
        property bool available: true
        // Said instead of the hint while not available.
        property string whyNot: ""

        signal toggled(bool checked)

        Layout.fillWidth: true
        spacing: 10

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            ClippedText {
                Layout.fillWidth: true
                text: toggle.label
                color: Theme.fg2
                font.family: Theme.fontSans
                font.pixelSize: 12
            }

            Text {
                Layout.fillWidth: true
                visible: text !== ""
                text: toggle.available || toggle.whyNot === "" ? toggle.hint : toggle.whyNot
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
                wrapMode: Text.WordWrap
            }
        }

        AppSwitch {
            id: toggleSwitch
            objectName: "switch"
            visible: toggle.offered
            enabled: toggle.available
            Accessible.name: toggle.label
            onToggled: checked => toggle.toggled(checked)
        }
    }

    // A one-line text that shows itself whole in a tooltip when it is cut.
    component ClippedText: Text {
        id: clipped
        textFormat: Text.PlainText
        elide: Text.ElideRight
        Controls.ToolTip.visible: clipped.truncated && hover.hovered
        Controls.ToolTip.delay: 400
        Controls.ToolTip.text: clipped.text

        HoverHandler { id: hover }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Theme.line
    }

    // A window shorter than the panels need (the smallest one) scrolls the
    // page rather than cut a panel's end.
    Flickable {
        id: scroller
        objectName: "scroller"
        anchors.fill: parent
        contentWidth: width
        // The heading over the tallest column, each panel whole.
        contentHeight: Math.max(height, 2 * content.y + heading.height + content.spacing
                                        + Math.max(memoryPanel.fullHeight, boostPanel.fullHeight,
                                                   cleanPanel.fullHeight + 16 + gamingPanel.Layout.preferredHeight))
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }

        ColumnLayout {
            id: content
            x: 24
            y: 24
            width: scroller.width - 2 * x
            height: scroller.contentHeight - 2 * y
            spacing: 16

            PageHeading {
                id: heading
                Layout.fillWidth: true
                title: qsTr("Boost")
                description: qsTr("Libera memória, dá prioridade ao jogo aberto e limpa o que o PC acumula.")
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 16

                Panel {
                    id: memoryPanel
                    objectName: "memoryPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: qsTr("Memória")
                    caption: qsTr("Esvazia a memória parada dos programas. O jogo e o anticheat nunca são tocados.")

                    Item {
                        Layout.fillWidth: true
                        implicitHeight: 150

                        Canvas {
                            id: gauge
                            objectName: "gauge"

                            property real value: Boost.memoryLoad / 100
                            property color ink: page.loadColor

                            width: 150
                            height: 150
                            anchors.horizontalCenter: parent.horizontalCenter

                            // The sample every 2 s moves the needle only on the shown page: a
                            // hidden one would still have the window drawn for each step.
                            Behavior on value {
                                enabled: gauge.visible
                                NumberAnimation { duration: 500; easing.type: Easing.OutCubic }
                            }
                            onValueChanged: if (visible) requestPaint()
                            onInkChanged: if (visible) requestPaint()
                            onVisibleChanged: if (visible) requestPaint()

                            onPaint: {
                                const ctx = getContext("2d")
                                ctx.reset()
                                ctx.clearRect(0, 0, width, height)
                                const c = width / 2
                                const r = c - 9
                                const start = 0.75 * Math.PI
                                ctx.lineCap = "round"
                                ctx.lineWidth = 10
                                ctx.strokeStyle = Theme.surface3
                                ctx.beginPath()
                                ctx.arc(c, c, r, start, 2.25 * Math.PI, false)
                                ctx.stroke()
                                // A load the back end could not bound still stays on the track.
                                const share = Math.min(1, Math.max(0.01, value))
                                ctx.strokeStyle = ink
                                ctx.beginPath()
                                ctx.arc(c, c, r, start, start + 1.5 * Math.PI * share, false)
                                ctx.stroke()
                            }
                        }

                        Column {
                            anchors.centerIn: gauge

                            Text {
                                objectName: "loadText"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: Boost.memoryLoad + "%"
                                textFormat: Text.PlainText
                                color: Theme.fg
                                font.family: Theme.fontDisplay
                                font.pixelSize: 34
                            }

                            Text {
                                objectName: "memoryText"
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: qsTr("%1 de %2 GB").arg(page.gigabytes(Boost.memoryUsedGb))
                                                         .arg(page.gigabytes(Boost.memoryTotalGb))
                                textFormat: Text.PlainText
                                color: Theme.fg4
                                font.family: Theme.fontMono
                                font.pixelSize: 10
                            }
                        }
                    }

                    AppButton {
                        objectName: "freeButton"
                        Layout.fillWidth: true
                        // A free this account cannot make would only come back
                        // empty: the button says so, and the deep clean, which
                        // asks for the password, stays.
                        text: Boost.freeing ? qsTr("Liberando...")
                              : Boost.canFreeMemory ? qsTr("Liberar memória")
                              : qsTr("Sem permissão para liberar")
                        enabled: !Boost.freeing && Boost.canFreeMemory
                        onClicked: Boost.freeMemory()
                    }

                    AppButton {
                        objectName: "deepCleanButton"
                        Layout.fillWidth: true
                        ghost: true
                        compact: true
                        text: qsTr("Limpeza profunda")
                        enabled: !Boost.freeing
                        onClicked: Boost.deepClean()
                    }

                    Text {
                        objectName: "freeResult"
                        Layout.fillWidth: true
                        visible: text !== ""
                        text: Boost.lastFreeText
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        color: Theme.fg3
                        font.family: Theme.fontSans
                        font.pixelSize: 11
                    }

                    Divider {}

                    // An automatic free needs the same right as the button.
                    Toggle {
                        objectName: "autoFreeToggle"
                        label: qsTr("Limpar sozinho")
                        hint: qsTr("Quando a memória passar do limite (no máximo a cada 5 min)")
                        available: Boost.canFreeMemory
                        whyNot: qsTr("Sem permissão para liberar a memória de outros programas: só a limpeza profunda, que pede a senha de administrador")
                        checked: available && Boost.autoFree
                        onToggled: checked => Boost.autoFree = checked
                    }

                    Segmented {
                        objectName: "threshold"
                        Layout.fillWidth: true
                        options: page.thresholdOptions
                        value: Boost.autoFreeThreshold
                        enabled: Boost.autoFree && Boost.canFreeMemory
                        opacity: enabled ? 1 : 0.45
                        onPicked: value => Boost.autoFreeThreshold = value
                    }

                    Divider {}

                    Text {
                        text: qsTr("HISTÓRICO")
                        textFormat: Text.PlainText
                        color: Theme.fg4
                        font.family: Theme.fontSans
                        font.pixelSize: 10
                        font.letterSpacing: 1.1
                    }

                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 40

                        ListView {
                            id: historyList
                            objectName: "history"
                            anchors.fill: parent
                            clip: true
                            spacing: 4
                            model: page.listOf(Boost.freeHistory)

                            delegate: RowLayout {
                                required property var modelData

                                width: ListView.view.width
                                spacing: 8

                                Text {
                                    objectName: "when"
                                    text: page.textOf(modelData, "when")
                                    textFormat: Text.PlainText
                                    color: Theme.fg4
                                    font.family: Theme.fontMono
                                    font.pixelSize: 10
                                }

                                Text {
                                    objectName: "source"
                                    Layout.fillWidth: true
                                    text: page.sourceLabel(modelData ? modelData.source : undefined)
                                    textFormat: Text.PlainText
                                    color: Theme.fg3
                                    font.family: Theme.fontSans
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                }

                                Text {
                                    objectName: "freed"
                                    text: page.textOf(modelData, "freed")
                                    textFormat: Text.PlainText
                                    color: Theme.ok
                                    font.family: Theme.fontMono
                                    font.pixelSize: 11
                                }
                            }
                        }

                        Text {
                            objectName: "historyEmpty"
                            anchors.centerIn: parent
                            visible: historyList.count === 0
                            text: qsTr("Nenhuma limpeza ainda")
                            textFormat: Text.PlainText
                            color: Theme.fg4
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }
                    }
                }

                Panel {
                    id: boostPanel
                    objectName: "boostPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: qsTr("Boost do jogo")
                    caption: qsTr("Liga sozinho quando o jogo abre e desfaz tudo quando ele fecha.")

                    Rectangle {
                        objectName: "statusCard"
                        Layout.fillWidth: true
                        implicitHeight: 54
                        radius: 9
                        color: page.boostWorking ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.10) : Theme.bgSub
                        border.width: 1
                        border.color: page.boostWorking ? Qt.rgba(Theme.ok.r, Theme.ok.g, Theme.ok.b, 0.35) : Theme.line

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 14
                            anchors.rightMargin: 14
                            spacing: 10

                            Glyph {
                                Layout.preferredWidth: 20
                                Layout.preferredHeight: 20
                                name: "flame"
                                stroke: 1.7
                                objectName: "boostGlyph"
                                ink: page.boostWorking ? Theme.ok : Theme.fg4
                            }

                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2

                                ClippedText {
                                    objectName: "boostTitle"
                                    Layout.fillWidth: true
                                    text: page.boostTitle()
                                    color: Theme.fg
                                    font.family: Theme.fontSans
                                    font.pixelSize: 13
                                    font.weight: Font.DemiBold
                                }

                                Text {
                                    objectName: "boostStatus"
                                    Layout.fillWidth: true
                                    text: page.boostStatus()
                                    textFormat: Text.PlainText
                                    color: page.boostWorking ? Theme.ok : Theme.fg4
                                    font.family: Theme.fontSans
                                    font.pixelSize: 11
                                    elide: Text.ElideRight
                                }
                            }

                            AppSwitch {
                                objectName: "boostSwitch"
                                Accessible.name: qsTr("Boost do jogo")
                                checked: Boost.boostEnabled
                                onToggled: checked => Boost.boostEnabled = checked
                            }
                        }
                    }

                    Repeater {
                        objectName: "steps"
                        model: page.listOf(Boost.boostSteps)

                        delegate: RowLayout {
                            required property var modelData
                            readonly property bool ok: modelData ? modelData.ok === true : false

                            objectName: "step"
                            Layout.fillWidth: true
                            spacing: 8

                            Rectangle {
                                objectName: "dot"
                                implicitWidth: 6
                                implicitHeight: 6
                                radius: 3
                                color: parent.ok ? Theme.ok : Theme.warn
                            }

                            // The narrowest window leaves a long step a second line.
                            ClippedText {
                                objectName: "label"
                                Layout.fillWidth: true
                                wrapMode: Text.WordWrap
                                maximumLineCount: 2
                                text: page.textOf(modelData, "label")
                                color: Theme.fg3
                                font.family: Theme.fontSans
                                font.pixelSize: 11
                            }

                            Text {
                                objectName: "state"
                                text: page.textOf(modelData, "state")
                                textFormat: Text.PlainText
                                color: parent.ok ? Theme.fg3 : Theme.warn
                                font.family: Theme.fontSans
                                font.pixelSize: 11
                            }
                        }
                    }

                    Divider {}

                    Toggle {
                        objectName: "highPriorityToggle"
                        label: qsTr("Prioridade alta para o jogo")
                        hint: qsTr("O processador atende o jogo antes dos outros programas")
                        checked: Boost.highPriority
                        onToggled: checked => Boost.highPriority = checked
                    }

                    Toggle {
                        objectName: "noPowerThrottlingToggle"
                        label: qsTr("Sem economia de energia")
                        hint: qsTr("O Linux não freia um programa sozinho; o clock segue o perfil de energia")
                        // Nothing to lift where the system never slows a program down.
                        offered: Boost.hasPowerThrottling
                        checked: Boost.noPowerThrottling
                        onToggled: checked => Boost.noPowerThrottling = checked
                    }

                    Toggle {
                        objectName: "powerPlanToggle"
                        label: qsTr("Perfil de desempenho")
                        hint: qsTr("Só enquanto joga; o perfil anterior volta depois")
                        available: !page.listOf(Boost.unavailableSteps).includes("plan")
                        whyNot: qsTr("Indisponível neste sistema: não há perfis de energia (power-profiles-daemon) nem governador de CPU para trocar")
                        checked: available && Boost.powerPlan
                        onToggled: checked => Boost.powerPlan = checked
                    }

                    Toggle {
                        objectName: "freeOnBoostToggle"
                        label: qsTr("Liberar memória ao abrir o jogo")
                        checked: Boost.freeOnBoost
                        onToggled: checked => Boost.freeOnBoost = checked
                    }

                    Toggle {
                        objectName: "calmBackgroundToggle"
                        label: qsTr("Acalmar apps em segundo plano")
                        hint: qsTr("Navegador, launchers e afins com prioridade baixa (Discord e OBS ficam de fora)")
                        checked: Boost.calmBackground
                        onToggled: checked => Boost.calmBackground = checked
                    }

                    Toggle {
                        objectName: "performanceCoresToggle"
                        label: qsTr("Preferir núcleos de desempenho")
                        hint: qsTr("Processadores Intel híbridos (núcleos P e E)")
                        available: !page.listOf(Boost.unavailableSteps).includes("cores")
                        whyNot: qsTr("Indisponível neste sistema: todos os núcleos do processador são do mesmo tipo")
                        checked: available && Boost.performanceCores
                        onToggled: checked => Boost.performanceCores = checked
                    }

                    Item { Layout.fillHeight: true }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    spacing: 16

                    Panel {
                        id: cleanPanel
                        objectName: "cleanPanel"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        title: qsTr("Limpeza do PC")
                        caption: qsTr("Arquivos que os programas refazem sozinhos. Senhas, favoritos e histórico ficam.")

                        Repeater {
                            objectName: "cleanItems"
                            model: page.listOf(Boost.cleanItems)

                            delegate: RowLayout {
                                id: cleanRow

                                required property var modelData
                                readonly property bool ticked: modelData ? modelData.checked === true : false
                                readonly property var mb: modelData ? modelData.mb : undefined

                                objectName: "cleanItem"
                                Layout.fillWidth: true
                                spacing: 10

                                Rectangle {
                                    objectName: "tick"
                                    implicitWidth: 16
                                    implicitHeight: 16
                                    radius: 4
                                    color: cleanRow.ticked ? Theme.cyan : "transparent"
                                    border.width: 1
                                    border.color: cleanRow.ticked ? Theme.cyan : Theme.line3

                                    Accessible.role: Accessible.CheckBox
                                    Accessible.name: page.textOf(cleanRow.modelData, "label")
                                    Accessible.checkable: true
                                    Accessible.checked: cleanRow.ticked
                                    Accessible.onPressAction: tickArea.toggle()
                                    Accessible.onToggleAction: tickArea.toggle()

                                    Glyph {
                                        anchors.centerIn: parent
                                        width: 12
                                        height: 12
                                        visible: cleanRow.ticked
                                        name: "check"
                                        stroke: 2.4
                                        ink: "#ffffff"
                                    }

                                    MouseArea {
                                        id: tickArea

                                        function toggle() {
                                            Boost.setCleanChecked(page.textOf(cleanRow.modelData, "key"), !cleanRow.ticked)
                                        }

                                        anchors.fill: parent
                                        anchors.margins: -4
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: toggle()
                                    }
                                }

                                ColumnLayout {
                                    Layout.fillWidth: true
                                    spacing: 1

                                    ClippedText {
                                        objectName: "label"
                                        Layout.fillWidth: true
                                        text: page.textOf(cleanRow.modelData, "label")
                                        color: Theme.fg2
                                        font.family: Theme.fontSans
                                        font.pixelSize: 12
                                    }

                                    ClippedText {
                                        objectName: "detail"
                                        Layout.fillWidth: true
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        text: page.textOf(cleanRow.modelData, "detail")
                                        color: Theme.fg4
                                        font.family: Theme.fontSans
                                        font.pixelSize: 10
                                    }
                                }

                                Text {
                                    objectName: "size"
                                    text: page.sizeText(cleanRow.mb)
                                    textFormat: Text.PlainText
                                    color: typeof cleanRow.mb === "number" && cleanRow.mb > 0 ? Theme.fg : Theme.fg4
                                    font.family: Theme.fontMono
                                    font.pixelSize: 12
                                }
                            }
                        }

                        Item { Layout.fillHeight: true }

                        Text {
                            objectName: "cleanResult"
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: Boost.cleanText
                            textFormat: Text.PlainText
                            wrapMode: Text.WordWrap
                            color: Theme.fg3
                            font.family: Theme.fontSans
                            font.pixelSize: 11
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8

                            AppButton {
                                objectName: "scanButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                ghost: true
                                compact: true
                                text: Boost.scanning ? qsTr("Analisando...") : qsTr("Analisar")
                                enabled: !Boost.scanning && !Boost.cleaning
                                onClicked: Boost.scanFiles()
                            }

                            AppButton {
                                objectName: "cleanButton"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                compact: true
                                text: Boost.cleaning ? qsTr("Limpando...") : qsTr("Limpar")
                                enabled: !Boost.scanning && !Boost.cleaning
                                onClicked: Boost.cleanFiles()
                            }
                        }
                    }

                    Panel {
                        id: gamingPanel
                        objectName: "gamingPanel"
                        Layout.fillWidth: true
                        // Taller where a language's notes need more lines.
                        Layout.preferredHeight: Math.max(196, fullHeight)
                        title: qsTr("Linux para jogos")
                        caption: qsTr("Vale só enquanto o jogo roda; nada fica mudado depois.")

                        Toggle {
                            objectName: "gameModeOnToggle"
                            label: qsTr("Modo de jogo (GameMode)")
                            hint: Boost.gameModeNote
                            // An absent daemon shows the switch off: nothing is on.
                            enabled: Boost.gameModeAvailable
                            checked: Boost.gameModeAvailable && Boost.gameModeOn
                            onToggled: checked => Boost.gameModeOn = checked
                        }

                        Toggle {
                            objectName: "recordingToggle"
                            label: qsTr("Gravação em segundo plano")
                            hint: qsTr("Não existe neste sistema: o Linux não grava o jogo por conta própria")
                            offered: false
                        }

                        Item { Layout.fillHeight: true }
                    }
                }
            }
        }
    }
}
