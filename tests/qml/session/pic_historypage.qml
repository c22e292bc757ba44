import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "HistoryPagePictures"
    width: 1180
    height: 760

    Rectangle {
        id: backdrop
        width: pictures.width
        height: pictures.height
        color: "#070910"
    }

    Component {
        id: pageComponent
        HistoryPage { width: pictures.width; height: pictures.height }
    }

    function showRows(rows) {
        History.setRows(rows)
        const page = createTemporaryObject(pageComponent, backdrop)
        part(page, "sessionList").forceLayout()
        shoot(backdrop, rows.length > 0 ? "page-history" : "page-history-empty")
        page.destroy()
    }

    function test_sessions() {
        showRows([
            { game: "Valorant", country: "Brasil", startedAt: "15/03/2026 21:04", avgPing: 23.4, jitter: 1.6, loss: 0 },
            { game: "", country: "Chile", startedAt: "14/03/2026 19:40", avgPing: 61.5, jitter: 4.5, loss: 0.3 },
            { game: "Counter-Strike 2", country: "Estados Unidos", startedAt: "ontem à noite", avgPing: -1, jitter: -1, loss: -1 },
        ])
    }

    function test_none() {
        showRows([])
    }
}
