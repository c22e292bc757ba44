import QtQuick
import Quorvel.Core

// A small chart without axes: the newest samples as a line with a tinted
// area, a dot on the newest value and an optional thinner second line. Both
// series are right-aligned; a negative sample (a time-out) lifts the pen.
Canvas {
    id: spark

    property var values: []
    property color lineColor: Theme.cyan
    property color fillColor: Qt.rgba(lineColor.r, lineColor.g, lineColor.b, 0.14)
    property int maxValue: 0
    property var values2: []
    property color lineColor2: Theme.violet

    function peak() {
        let top = maxValue > 0 ? maxValue : 120
        for (const list of [values, values2]) {
            for (let i = 0; list && i < list.length; ++i)
                top = Math.max(top, Number(list[i]) || 0)
        }
        return top * 1.15
    }

    function listOf(list) {
        return list ? list : []
    }

    // Entry k of a series of `length` entries among `count` positions.
    function xAt(k, length, count, stepX) {
        return (count - length + k) * stepX
    }

    function yAt(v, top) {
        return height - Math.min(Math.max(v / top, 0), 1) * height
    }

    function strokeSeries(ctx, list, count, stepX, top) {
        ctx.beginPath()
        let penDown = false
        for (let k = 0; k < list.length; ++k) {
            const v = Number(list[k])
            if (!(v >= 0)) {
                penDown = false
                continue
            }
            const x = xAt(k, list.length, count, stepX)
            if (penDown)
                ctx.lineTo(x, yAt(v, top))
            else
                ctx.moveTo(x, yAt(v, top))
            penDown = true
        }
        ctx.stroke()
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        const main = listOf(values)
        const second = listOf(values2)
        const secondCounts = second.length >= 2
        if (main.length < 2 && !secondCounts)
            return
        const top = peak()
        const count = Math.max(main.length, secondCounts ? second.length : 0)
        const stepX = width / Math.max(count - 1, 1)
        ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.05)
        ctx.lineWidth = 1
        for (let g = 1; g <= 3; ++g) {
            const y = Math.round(height * g / 4) + 0.5
            ctx.beginPath()
            ctx.moveTo(0, y)
            ctx.lineTo(width, y)
            ctx.stroke()
        }
        if (secondCounts) {
            ctx.strokeStyle = lineColor2
            ctx.lineWidth = 1.6
            strokeSeries(ctx, second, count, stepX, top)
        }
        if (main.length < 2)
            return
        ctx.strokeStyle = lineColor
        ctx.lineWidth = 2
        ctx.lineJoin = "round"
        strokeSeries(ctx, main, count, stepX, top)
        const valid = []
        for (let k = 0; k < main.length; ++k) {
            const v = Number(main[k])
            if (v >= 0)
                valid.push({ x: xAt(k, main.length, count, stepX), y: yAt(v, top) })
        }
        if (valid.length === 0)
            return
        ctx.beginPath()
        ctx.moveTo(valid[0].x, height)
        for (const point of valid)
            ctx.lineTo(point.x, point.y)
        ctx.lineTo(valid[valid.length - 1].x, height)
        ctx.closePath()
        ctx.fillStyle = fillColor
        ctx.fill()
        const newest = valid[valid.length - 1]
        ctx.beginPath()
        ctx.arc(newest.x, newest.y, 3.5, 0, 2 * Math.PI)
        ctx.fillStyle = lineColor
        ctx.fill()
    }

    antialiasing: true
    onValuesChanged: requestPaint()
    onValues2Changed: requestPaint()
    onLineColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
}
