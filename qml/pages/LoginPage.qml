import QtQuick
import QtQuick.Controls
import Quorvel.Core

// The sign-in form. The window keeps it for its whole life and shows it while
// nobody is signed in.
Item {
    id: page

    // Texts too short to be an e-mail and a password are not sent.
    function submit() {
        if (Auth.busy || emailField.text.length < 3 || passwordField.text.length < 4)
            return
        Auth.login(emailField.text, passwordField.text, true, "")
    }

    Connections {
        target: Auth
        // The password stays in the field no longer than the sign-in needs it.
        function onAuthenticatedChanged() { passwordField.text = "" }
    }

    component FormField: TextField {
        width: parent.width
        height: 40
        leftPadding: 12
        rightPadding: 12
        color: Theme.fg
        placeholderTextColor: Theme.fg4
        selectionColor: Theme.accent
        selectedTextColor: Theme.accentInk
        font.family: Theme.fontSans
        font.pixelSize: 14
        background: Rectangle {
            radius: 8
            color: Theme.surface2
            border.width: 1
            border.color: parent.activeFocus ? Theme.accent : Theme.line2
        }
    }

    component FormButton: Button {
        id: formButton
        height: 40
        font.family: Theme.fontSans
        font.pixelSize: 14
        font.bold: true
        contentItem: Text {
            text: formButton.text
            font: formButton.font
            color: Theme.accentInk
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 8
            opacity: formButton.enabled ? 1 : 0.6
            color: formButton.down ? Theme.cyan : Theme.accent
        }
    }

    Column {
        anchors.centerIn: parent
        width: 340
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quorvel"
            color: Theme.fg
            font.family: Theme.fontDisplay
            font.pixelSize: 40
            font.bold: true
        }
        Text {
            objectName: "signInHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Entre na sua conta para continuar.")
            color: Theme.fg3
            font.family: Theme.fontSans
            font.pixelSize: 16
        }

        Item { width: 1; height: 8 }

        // A saved session is being confirmed with the service.
        Text {
            visible: Auth.reconnecting
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Conectando...")
            color: Theme.fg3
            font.family: Theme.fontSans
            font.pixelSize: 14
        }

        Column {
            objectName: "signInForm"
            visible: !Auth.reconnecting
            width: parent.width
            spacing: 10

            FormField {
                id: emailField
                placeholderText: qsTr("E-mail")
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                focus: true
                onAccepted: passwordField.text === "" ? passwordField.forceActiveFocus() : page.submit()
            }
            FormField {
                id: passwordField
                placeholderText: qsTr("Senha")
                echoMode: TextInput.Password
                onAccepted: page.submit()
            }
            Text {
                visible: Auth.error !== ""
                width: parent.width
                text: Auth.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.danger
                font.family: Theme.fontSans
                font.pixelSize: 12
            }
            FormButton {
                width: parent.width
                text: Auth.busy ? qsTr("Aguarde...") : qsTr("Entrar")
                enabled: !Auth.busy
                onClicked: page.submit()
            }
        }
    }
}
