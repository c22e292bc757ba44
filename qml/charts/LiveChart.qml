import QtQuick
import QtQuick.Window
import Quorvel.Core

// A live latency chart of a main series and an optional dashed second one
// over the newest `window` samples, anchored at the right edge. Each new main
// sample scrolls the trace one step left while the tip slides from the
// previous value to the new one; a negative value leaves a gap.
Item {
    id: chart

    property var values: []
    property var values2: []
    property color lineColor: Theme.cyan
    property color lineColor2: Theme.violet
    property string label: ""
    property string label2: ""
    property int window: 60
    property int sampleMs: 1000
    property real shift: 0
    property real scaleTop: 100
    property real tipX: -1
    property real tipY: -1
    property real tipValue: -1

    readonly property int padRight: 44
    readonly property int padTop: 12
    readonly property int padBottom: 8
    readonly property real plotW: Math.max(10, width - padRight)
    readonly property real plotH: Math.max(10, height - padTop - padBottom)
    readonly property real step: plotW / Math.max(1, window - 1)
    readonly property bool hasData: validCount(values) >= 2 || validCount(values2) >= 2
    // Endless animations run only while the window is on screen.
    readonly property bool onScreen: Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    // Halves round up everywhere (37.5 gives 38).
    function roundHalfUp(v) {
        return Math.floor(v + 0.5)
    }

    function validCount(list) {
        if (!list)
            return 0
        let count = 0
        for (let i = 0; i < list.length; ++i) {
            if (Number(list[i]) >= 0)
                ++count
        }
        return count
    }

    function niceTop(peak) {
        const want = Math.max(40, peak * 1.25)
        const steps = [40, 60, 80, 100, 120, 150, 200, 250, 300, 400, 500, 600, 800, 1000, 1500, 2000, 3000]
        for (const candidate of steps) {
            if (candidate >= want)
                return candidate
        }
        return Math.ceil(want / 1000) * 1000
    }

    function newestPeak(list) {
        let peak = 0
        if (!list)
            return peak
        for (let i = Math.max(0, list.length - window); i < list.length; ++i)
            peak = Math.max(peak, Number(list[i]) || 0)
        return peak
    }

    function retop() {
        scaleTop = niceTop(Math.max(newestPeak(values), newestPeak(values2)))
    }

    function yFor(v) {
        return padTop + plotH - Math.min(Math.max(v / Math.max(1, scaleTop), 0), 1) * plotH
    }

    // The drawn points, oldest first; null marks a gap.
    function points(list) {
        if (!list || list.length === 0)
            return []
        const n = list.length
        const first = Math.max(0, n - window - 1)
        const result = []
        for (let i = first; i < n; ++i) {
            const v = Number(list[i])
            if (!(v >= 0)) {
                result.push(null)
                continue
            }
            if (i === n - 1) {
                const prev = n >= 2 ? Number(list[n - 2]) : -1
                const shown = prev >= 0 ? prev + (v - prev) * (1 - shift) : v
                result.push({ x: plotW, y: yFor(shown), v: shown })
            } else {
                result.push({ x: plotW - (n - 1 - i) * step + shift * step, y: yFor(v), v: v })
            }
        }
        return result
    }

    function runs(pts) {
        const result = []
        let current = []
        for (const point of pts) {
            if (point === null) {
                if (current.length > 0)
                    result.push(current)
                current = []
            } else {
                current.push(point)
            }
        }
        if (current.length > 0)
            result.push(current)
        return result
    }

    function tracePath(ctx, run, closeToBottom) {
        const bottom = padTop + plotH
        if (closeToBottom) {
            ctx.moveTo(run[0].x, bottom)
            ctx.lineTo(run[0].x, run[0].y)
        } else {
            ctx.moveTo(run[0].x, run[0].y)
        }
        for (let j = 1; j < run.length - 1; ++j)
            ctx.quadraticCurveTo(run[j].x, run[j].y, (run[j].x + run[j + 1].x) / 2, (run[j].y + run[j + 1].y) / 2)
        if (run.length > 1)
            ctx.lineTo(run[run.length - 1].x, run[run.length - 1].y)
        if (closeToBottom) {
            ctx.lineTo(run[run.length - 1].x, bottom)
            ctx.closePath()
        }
    }

    function rgba(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    function setDash(ctx, pattern) {
        if (typeof ctx.setLineDash === "function")
            ctx.setLineDash(pattern)
    }

    function paintGrid(ctx) {
        // The generic family after ours: the canvas takes the first installed one.
        ctx.font = "10px \"" + Theme.fontMono + "\", monospace"
        ctx.textAlign = "left"
        ctx.textBaseline = "middle"
        for (let g = 0; g <= 4; ++g) {
            const value = scaleTop * g / 4
            const gy = roundHalfUp(yFor(value)) + 0.5
            ctx.strokeStyle = g === 0 ? Qt.rgba(1, 1, 1, 0.09) : Qt.rgba(1, 1, 1, 0.045)
            ctx.lineWidth = 1
            ctx.beginPath()
            ctx.moveTo(0, gy)
            ctx.lineTo(plotW, gy)
            ctx.stroke()
            if (g > 0 && hasData) {
                ctx.fillStyle = Qt.rgba(1, 1, 1, 0.32)
                ctx.fillText(String(roundHalfUp(value)), plotW + 8, gy)
            }
        }
    }

    function paintSecond(ctx) {
        for (const run of runs(points(values2))) {
            if (run.length < 2)
                continue
            ctx.beginPath()
            tracePath(ctx, run, false)
            ctx.strokeStyle = rgba(lineColor2, 0.18)
            ctx.lineWidth = 5
            ctx.stroke()
            setDash(ctx, [5, 4])
            ctx.strokeStyle = rgba(lineColor2, 0.9)
            ctx.lineWidth = 1.6
            ctx.stroke()
            setDash(ctx, [])
        }
    }

    function paintMain(ctx, pts) {
        const gradient = ctx.createLinearGradient(0, padTop, 0, padTop + plotH)
        gradient.addColorStop(0, rgba(lineColor, 0.34))
        gradient.addColorStop(0.6, rgba(lineColor, 0.08))
        gradient.addColorStop(1, rgba(lineColor, 0))
        for (const run of runs(pts)) {
            if (run.length < 2)
                continue
            ctx.beginPath()
            tracePath(ctx, run, true)
            ctx.fillStyle = gradient
            ctx.fill()
            ctx.beginPath()
            tracePath(ctx, run, false)
            const strokes = [[0.16, 8], [0.35, 4], [1, 2.2]]
            for (const [alpha, lineWidth] of strokes) {
                ctx.strokeStyle = rgba(lineColor, alpha)
                ctx.lineWidth = lineWidth
                ctx.stroke()
            }
        }
    }

    function paintAverage(ctx, pts) {
        const drawn = pts.filter(point => point !== null)
        if (drawn.length < 5)
            return
        const avg = drawn.reduce((sum, point) => sum + point.v, 0) / drawn.length
        const ay = roundHalfUp(yFor(avg)) + 0.5
        setDash(ctx, [2, 5])
        ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.28)
        ctx.lineWidth = 1
        ctx.beginPath()
        ctx.moveTo(0, ay)
        ctx.lineTo(plotW, ay)
        ctx.stroke()
        setDash(ctx, [])
        ctx.fillStyle = Qt.rgba(1, 1, 1, 0.45)
        ctx.textBaseline = "bottom"
        ctx.fillText(qsTr("média %1 ms").arg(roundHalfUp(avg)), 6, ay - 3)
    }

    function paint(ctx) {
        ctx.reset()
        ctx.clearRect(0, 0, canvas.width, canvas.height)
        paintGrid(ctx)
        ctx.save()
        ctx.beginPath()
        ctx.rect(0, 0, plotW + 1, canvas.height)
        ctx.clip()
        ctx.lineJoin = "round"
        ctx.lineCap = "round"
        paintSecond(ctx)
        const pts = points(values)
        paintMain(ctx, pts)
        paintAverage(ctx, pts)
        ctx.restore()
        const last = pts.length > 0 ? pts[pts.length - 1] : null
        tipX = last ? last.x : -1
        tipY = last ? last.y : -1
        tipValue = last ? last.v : -1
    }

    onValuesChanged: {
        retop()
        scroll.restart()
    }
    onValues2Changed: retop()
    onShiftChanged: canvas.requestPaint()
    onScaleTopChanged: canvas.requestPaint()
    onWidthChanged: canvas.requestPaint()
    onHeightChanged: canvas.requestPaint()

    Behavior on scaleTop {
        NumberAnimation { duration: 650; easing.type: Easing.OutCubic }
    }

    NumberAnimation {
        id: scroll
        target: chart
        property: "shift"
        from: 1
        to: 0
        duration: Math.trunc(chart.sampleMs * 0.9)
        easing.type: Easing.OutCubic
    }

    // An image target: the software scene graph draws it as it is, where an
    // offscreen framebuffer would need OpenGL.
    Canvas {
        id: canvas
        objectName: "canvas"
        anchors.fill: parent
        renderTarget: Canvas.Image
        antialiasing: true
        onPaint: chart.paint(getContext("2d"))
    }

    Item {
        objectName: "tipMarker"
        visible: chart.tipX >= 0
        x: chart.tipX
        y: chart.tipY

        Rectangle {
            id: ring
            x: -5
            y: -5
            width: 10
            height: 10
            radius: 5
            color: "transparent"
            border.width: 2
            border.color: chart.lineColor
            opacity: Math.max(0, 1 - (scale - 1) / 1.8)

            SequentialAnimation on scale {
                running: chart.tipX >= 0 && chart.onScreen
                loops: Animation.Infinite
                NumberAnimation { from: 1; to: 2.8; duration: 1300; easing.type: Easing.OutCubic }
                PauseAnimation { duration: 200 }
            }
        }

        Rectangle {
            x: -4
            y: -4
            width: 8
            height: 8
            radius: 4
            color: chart.lineColor
            border.width: 2
            border.color: Theme.bgSub
        }
    }

    Rectangle {
        objectName: "badge"
        visible: chart.tipX >= 0
        x: chart.plotW + 4
        y: Math.max(0, Math.min(chart.height - 18, chart.tipY - 9))
        width: chart.padRight - 6
        height: 18
        radius: 4
        color: chart.lineColor

        Text {
            objectName: "badgeText"
            anchors.centerIn: parent
            text: chart.roundHalfUp(chart.tipValue)
            textFormat: Text.PlainText
            color: Theme.bg
            font.family: Theme.fontMono
            font.pixelSize: 11
            font.bold: true
        }
    }

    MouseArea {
        id: hover

        readonly property int back: Math.max(0, chart.roundHalfUp((chart.plotW - mouseX) / chart.step))
        readonly property real cx: chart.plotW - back * chart.step
        readonly property int v1: containsMouse ? at(chart.values) : -1
        readonly property int v2: containsMouse ? at(chart.values2) : -1

        function at(list) {
            if (!list || list.length === 0)
                return -1
            const index = list.length - 1 - back
            if (index < 0)
                return -1
            const v = Number(list[index])
            return isNaN(v) ? -1 : v
        }

        anchors.fill: parent
        anchors.rightMargin: chart.padRight
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Rectangle {
        objectName: "guide"
        visible: hover.containsMouse && (hover.v1 >= 0 || hover.v2 >= 0)
        x: hover.cx
        y: chart.padTop
        width: 1
        height: chart.plotH
        color: Qt.rgba(1, 1, 1, 0.22)
    }

    Rectangle {
        id: tip
        objectName: "tip"
        visible: hover.containsMouse && (hover.v1 >= 0 || hover.v2 >= 0)
        x: hover.cx + 10 + width <= chart.plotW ? hover.cx + 10 : hover.cx - 10 - width
        y: chart.padTop + 4
        width: tipCol.implicitWidth + 18
        height: tipCol.implicitHeight + 12
        radius: 6
        color: Qt.rgba(0.05, 0.06, 0.08, 0.92)
        border.width: 1
        border.color: Theme.line2

        Column {
            id: tipCol
            anchors.centerIn: parent
            spacing: 3

            Text {
                text: hover.back === 0 ? qsTr("agora") : qsTr("há %1 s").arg(hover.back)
                textFormat: Text.PlainText
                color: Theme.fg4
                font.family: Theme.fontSans
                font.pixelSize: 10
            }

            Repeater {
                model: [
                    { value: hover.v1, colour: chart.lineColor, name: chart.label, ink: Theme.fg },
                    { value: hover.v2, colour: chart.lineColor2, name: chart.label2, ink: Theme.fg2 }
                ]

                Row {
                    visible: modelData.value >= 0
                    spacing: 6

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: modelData.colour
                    }

                    Text {
                        text: (modelData.name !== "" ? modelData.name + "  " : "") + modelData.value + " ms"
                        textFormat: Text.PlainText
                        color: modelData.ink
                        font.family: Theme.fontMono
                        font.pixelSize: 11
                    }
                }
            }
        }
    }
}
