import QtQuick
import Quorvel
import Quorvel.Core
import Quorvel.Testing

PictureCase {
    id: pictures
    name: "BoostPagePictures"
    width: 1180
    height: 760

    Component { id: pageComponent; BoostPage {} }

    function cleanItem(key, mb, checked) {
        return { key: key, label: "Rótulo " + key, detail: "Detalhe " + key, mb: mb, checked: checked }
    }

    function test_boost() {
        const page = createTemporaryObject(pageComponent, pictures, { width: pictures.width, height: pictures.height })
        Boost.memoryLoad = 63
        Boost.memoryUsedGb = 20.1
        Boost.memoryTotalGb = 31.9
        Boost.lastFreeText = "1.2 GB liberados · 40 de 52 programas"
        Boost.freeHistory = [{ when: "16/12 21:04", source: "deep", freed: "1.2 GB" },
                             { when: "16/12 19:40", source: "auto", freed: "312 MB" },
                             { when: "16/12 18:02", source: "manual", freed: "\u2014" }]
        Boost.autoFree = true
        Boost.boostEnabled = true
        Boost.boostActive = true
        Boost.boostGame = "Counter-Strike 2"
        Boost.highPriority = true
        Boost.noPowerThrottling = true
        Boost.powerPlan = true
        Boost.freeOnBoost = true
        Boost.boostSteps = [{ label: "Prioridade alta", state: "Ativo", ok: true },
                            { label: "Sem economia de energia", state: "Já estava", ok: true },
                            { label: "Perfil de desempenho", state: "Indisponível neste sistema", ok: false }]
        Boost.cleanItems = [cleanItem("temp", 312.4, true), cleanItem("browsers", 1536, true),
                            cleanItem("discord", 0, false), cleanItem("shaders", -1, true),
                            cleanItem("crashes", 1023.6, true)]
        Boost.cleanText = "2.8 GB podem ser apagados"
        Boost.gameModeOn = true
        Boost.gameModeAvailable = true
        Boost.gameModeNote = "O gamemoded ajusta o sistema enquanto o jogo roda"
        tryCompare(part(page, "gauge"), "value", 0.63)
        waitForRendering(page)
        let saved = false
        const path = Bench.screenshotDir + "/boost-page.png"
        page.grabToImage(result => saved = result.saveToFile(path))
        tryVerify(() => saved, 5000, "page not saved to " + path)
    }
}
