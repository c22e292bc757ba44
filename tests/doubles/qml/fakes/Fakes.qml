pragma Singleton
import QtQml
import Quorvel.Core

// One call puts every fake back-end singleton at its start values with no
// recorded calls; a test calls it in init(), since the engine, and with it
// each singleton, lives for the whole run.
QtObject {
    function resetAll() {
        for (const fake of [Auth, AppConfig, Conn, GameNet, Auto, Updater, Reporter, Routes,
                            Games, Library, Detector, Lang, Shell, Api, Tunnel, Choice, Target,
                            Boost, Net, Crashes, Scanner, History, Suggestions, RoutesView])
            fake.reset()
    }
}
