import QtQuick
import Quorvel.Core
import "../controls/OutsideValues.js" as OutsideValues

// The whole match: the area under the line, a scale in ms at the left and a
// dot on the newest point; missing samples (negative values) leave gaps. The
// scale runs in steps of 5 ms with at least 4 ms of room above and below the
// data, never below 0, and spans at least 10 ms.
Item {
    id: chart

    property var values: []
    property color ink: Theme.accent
    property string emptyText: ""

    readonly property var points: OutsideValues.list(chart.values)
    readonly property var valid: chart.points.filter(value => typeof value === "number" && value >= 0)
    readonly property bool hasData: chart.valid.length >= 2
    readonly property int low: chart.hasData ? Math.max(0, Math.floor((Math.min(...chart.valid) - 4) / 5) * 5) : 0
    readonly property int high: chart.hasData
                                ? Math.max(chart.low + 10, Math.ceil((Math.max(...chart.valid) + 4) / 5) * 5)
                                : 100
    // Consecutive measured points, each as {index, value}: a missing sample
    // closes a run, and points keep their place in the series.
    readonly property var runs: {
        const found = []
        let run = []
        chart.points.forEach((value, index) => {
            if (typeof value === "number" && value >= 0) {
                run.push({ index: index, value: value })
            } else if (run.length > 0) {
                found.push(run)
                run = []
            }
        })
        if (run.length > 0)
            found.push(run)
        return found
    }

    function scaleLabel(step) {
        return Math.round(chart.high - (chart.high - chart.low) * step / 3)
    }

    function paint(ctx) {
        ctx.reset()
        const w = plot.width - 46
        const h = plot.height - 20
        const n = chart.points.length
        const xAt = index => n <= 1 ? 36 + w : 36 + w * index / (n - 1)
        const yAt = value => 10 + h * (1 - (value - chart.low) / (chart.high - chart.low))

        ctx.font = "10px sans-serif"
        ctx.textBaseline = "middle"
        for (let step = 0; step < 4; ++step) {
            const y = 10 + h * step / 3
            ctx.strokeStyle = "rgba(255,255,255,0.06)"
            ctx.lineWidth = 1
            ctx.beginPath()
            ctx.moveTo(36, y)
            ctx.lineTo(36 + w, y)
            ctx.stroke()
            ctx.fillStyle = Theme.fg4
            ctx.fillText(String(chart.scaleLabel(step)), 4, y)
        }

        const rgb = [chart.ink.r, chart.ink.g, chart.ink.b].map(part => Math.round(part * 255)).join(",")
        const fill = ctx.createLinearGradient(0, 10, 0, 10 + h)
        fill.addColorStop(0, "rgba(" + rgb + ",0.30)")
        fill.addColorStop(1, "rgba(" + rgb + ",0)")

        for (const run of chart.runs) {
            if (run.length < 2)
                continue
            ctx.beginPath()
            ctx.moveTo(xAt(run[0].index), 10 + h)
            for (const point of run)
                ctx.lineTo(xAt(point.index), yAt(point.value))
            ctx.lineTo(xAt(run[run.length - 1].index), 10 + h)
            ctx.closePath()
            ctx.fillStyle = fill
            ctx.fill()

            ctx.beginPath()
            run.forEach((point, i) => {
                if (i === 0)
                    ctx.moveTo(xAt(point.index), yAt(point.value))
                else
                    ctx.lineTo(xAt(point.index), yAt(point.value))
            })
            ctx.strokeStyle = chart.ink
            ctx.lineWidth = 2
            ctx.lineJoin = "round"
            ctx.stroke()
        }

        if (chart.runs.length > 0) {
            const lastRun = chart.runs[chart.runs.length - 1]
            const last = lastRun[lastRun.length - 1]
            ctx.beginPath()
            ctx.arc(xAt(last.index), yAt(last.value), 3.5, 0, 2 * Math.PI)
            ctx.fillStyle = chart.ink
            ctx.fill()
        }
    }

    onValuesChanged: plot.requestPaint()
    onWidthChanged: plot.requestPaint()
    onHeightChanged: plot.requestPaint()

    Canvas {
        id: plot
        objectName: "plot"
        anchors.fill: parent
        visible: chart.hasData
        renderStrategy: Canvas.Cooperative
        onPaint: chart.paint(getContext("2d"))
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width)
        visible: !chart.hasData
        text: chart.emptyText
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.fg4
        font.family: Theme.fontSans
        font.pixelSize: 12
    }
}
