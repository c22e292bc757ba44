pragma Singleton
import QtQml

// The system boost. A test sets the figures, lists and switches directly; the
// calls are recorded and change nothing, so a test plays the back end's answer
// itself.
FakeBase {
    property bool boostEnabled
    property bool boostActive
    property string boostGame

    property int memoryLoad
    property real memoryTotalGb
    property real memoryUsedGb
    property bool freeing
    property bool canFreeMemory
    property string lastFreeText
    property var freeHistory
    property bool autoFree
    property int autoFreeThreshold
    property bool highPriority
    property bool noPowerThrottling
    property bool powerPlan
    property bool calmBackground
    property bool performanceCores
    property bool freeOnBoost
    property bool hasPowerThrottling
    property var unavailableSteps
    property var boostSteps
    property var cleanItems
    property bool scanning
    property bool cleaning
    property string cleanText
    property bool gameModeOn
    property bool gameModeAvailable
    property string gameModeNote

    // freeingChanged is the change signal of `freeing` itself.
    signal memoryChanged()
    signal optionsChanged()
    signal boostChanged()
    signal cleanChanged()
    signal tweaksChanged()

    function reset() {
        clearCalls()
        boostEnabled = false
        boostActive = false
        boostGame = ""
        memoryLoad = 0
        memoryTotalGb = 0
        memoryUsedGb = 0
        freeing = false
        canFreeMemory = true
        lastFreeText = ""
        freeHistory = []
        autoFree = false
        autoFreeThreshold = 85
        highPriority = false
        noPowerThrottling = false
        powerPlan = false
        calmBackground = false
        performanceCores = false
        freeOnBoost = false
        hasPowerThrottling = true
        unavailableSteps = []
        boostSteps = []
        cleanItems = []
        scanning = false
        cleaning = false
        cleanText = ""
        gameModeOn = false
        gameModeAvailable = false
        gameModeNote = ""
    }

    function freeMemory() { record("freeMemory", arguments) }
    function deepClean() { record("deepClean", arguments) }
    function scanFiles() { record("scanFiles", arguments) }
    function setCleanChecked(key, checked) { record("setCleanChecked", arguments) }
    function cleanFiles() { record("cleanFiles", arguments) }

    Component.onCompleted: reset()
}
