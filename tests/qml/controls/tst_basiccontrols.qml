import QtQuick
import QtTest
import Quorvel
import Quorvel.Core

// AppTextField and Card.
TestCase {
    id: testCase
    name: "BasicControls"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: fieldComponent
        AppTextField { width: 300 }
    }

    Component {
        id: cardComponent
        Card {}
    }

    Component {
        id: filledCardComponent
        Card {
            Rectangle { width: 50; height: 20 }
            Rectangle { width: 30; height: 40 }
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function test_captionTakesRoomOnlyWhenSet() {
        const field = createTemporaryObject(fieldComponent, testCase)
        compare(field.field.y, 0)
        compare(field.implicitHeight, 42)
        field.label = "E-mail"
        tryVerify(() => field.field.y > 0)
        const caption = field.children[0]
        verify(caption.visible)
        compare(field.field.y, caption.height + 6)
        field.labelSpacing = 10
        tryCompare(field.field, "y", caption.height + 10)
    }

    function test_enterSubmitsOnceAndKeepsText() {
        const field = createTemporaryObject(fieldComponent, testCase, { text: "abc" })
        const spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "submitted" })
        field.field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(field.text, "abc")
        keyClick(Qt.Key_Enter)
        compare(spy.count, 2)
    }

    function test_borderFollowsFocus() {
        const field = createTemporaryObject(fieldComponent, testCase)
        const border = () => field.field.background.border.color
        verify(Qt.colorEqual(border(), Theme.line2))
        field.field.forceActiveFocus()
        verify(Qt.colorEqual(border(), Theme.cyan))
        testCase.forceActiveFocus()
        verify(Qt.colorEqual(border(), Theme.line2))
    }

    function test_aliasesReachTheField() {
        const field = createTemporaryObject(fieldComponent, testCase,
                                            { placeholder: "seu@email", echoMode: TextInput.Password })
        compare(field.field.placeholderText, "seu@email")
        compare(field.field.echoMode, TextInput.Password)
        field.field.maximumLength = 3
        field.text = "abcdef"
        compare(field.text, "abc")
    }

    function test_emptyCard() {
        const card = createTemporaryObject(cardComponent, testCase)
        compare(card.implicitWidth, 200)
        compare(card.implicitHeight, 110)
        compare(card.radius, 4)
        verify(Qt.colorEqual(card.color, Theme.surface))
        verify(Qt.colorEqual(card.border.color, Theme.line))
    }

    function test_cardStacksChildrenInsidePadding() {
        const card = createTemporaryObject(filledCardComponent, testCase)
        const first = card.content[0]
        const second = card.content[1]
        compare(first.mapToItem(card, 0, 0), Qt.point(18, 18))
        compare(second.mapToItem(card, 0, 0), Qt.point(18, 18 + 20 + 10))
        card.padding = 4
        tryCompare(first.mapToItem(card, 0, 0), "x", 4)
    }
}
