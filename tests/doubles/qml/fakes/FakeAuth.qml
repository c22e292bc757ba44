pragma Singleton
import QtQml

FakeBase {
    property bool authenticated
    property bool busy
    property var user
    property string error
    property bool reconnecting
    property bool serverUnreachable
    property bool needsTwoFactor
    property bool browserPending
    property string browserCode
    property string browserUrl
    property bool browserOpened

    signal browserChanged()
    signal passwordChangeFinished(bool ok, string message)

    function reset() {
        clearCalls()
        authenticated = false
        busy = false
        user = ({})
        error = ""
        reconnecting = false
        serverUnreachable = false
        needsTwoFactor = false
        browserPending = false
        browserCode = ""
        browserUrl = ""
        // The usual case: the page reached a browser.
        browserOpened = true
    }

    function login(email, password, remember, totpCode) { record("login", arguments) }
    function registerUser(email, password, username) { record("registerUser", arguments) }
    function loginWithBrowser(provider) { record("loginWithBrowser", arguments) }
    function reopenBrowser() { record("reopenBrowser", arguments) }
    function cancelBrowserLogin() { record("cancelBrowserLogin", arguments) }
    function cancelTwoFactor() { record("cancelTwoFactor", arguments) }
    function retryRestore() { record("retryRestore", arguments) }
    function cancelRestore() { record("cancelRestore", arguments) }
    function logout() { record("logout", arguments) }
    function logoutEverywhere() { record("logoutEverywhere", arguments) }
    function changePassword(currentPassword, newPassword) { record("changePassword", arguments) }

    Component.onCompleted: reset()
}
