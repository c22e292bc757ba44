pragma Singleton
import QtQml

FakeBase {
    property string choice
    property string current

    signal changed()

    function reset() {
        clearCalls()
        choice = "auto"
        current = "pt"
    }

    // The back end's form: the default locale's short date and time.
    function moment(at) {
        return at.toLocaleString(Qt.locale(), Locale.ShortFormat)
    }

    Component.onCompleted: reset()
}
