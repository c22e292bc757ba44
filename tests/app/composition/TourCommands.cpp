/*
 * Turns one line of text into simulated input or a probe of the live Qt Quick tree, and prints the
 * outcome with say(). run() cuts off the first word and hands the rest to a helper. Helpers given
 * an objectName resolve it through shownItemNamed(), while accessible names go through
 * accessibilitysweep. No item is remembered between commands, so each one sees the tree as it is
 * then. A target that is not found still gives an answer line, so the reader need not wait for a
 * timeout.
 */
#include "TourCommands.h"

#include "AccessibilitySweep.h"
#include "HarnessOutput.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

namespace tourcommands {

namespace {

QQuickItem* firstShownNamed(QQuickItem* root, const QString& name)
{
    // An invisible item hides its whole subtree, so the search stops here. Opacity is not
    // considered: a fully transparent item can still be found.
    if (!root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = firstShownNamed(child, name))
            return found;
    }
    return nullptr;
}

// An open popup is what the user is busy with: its items come first.
QQuickItem* firstShownNamedPopupsFirst(QQuickItem* root, const QString& name)
{
    // Only root's direct children are checked for the overlay, so popups come first only when root
    // is the window's content item.
    for (QQuickItem* child : root->childItems()) {
        if (child->inherits("QQuickOverlay")) {
            if (QQuickItem* found = firstShownNamed(child, name))
                return found;
        }
    }
    return firstShownNamed(root, name);
}

} // namespace

QQuickItem* shownItemNamed(QQuickItem* root, const QString& path)
{
    QQuickItem* item = root;
    for (const QString& name : path.split(QLatin1Char('/'))) {
        // Popups take precedence only while the search still stands at the root; later names are
        // looked for inside the item found so far. For "dialog/ok", the first shown "dialog" is
        // settled before "ok" is sought. There is no going back: if that dialog lacks "ok", the
        // result is null even when another "dialog" has one.
        item = item == root ? firstShownNamedPopupsFirst(root, name) : firstShownNamed(item, name);
        if (!item)
            return nullptr;
    }
    return item;
}

namespace {

QQuickItem* textInputWithin(QQuickItem* item)
{
    // inherits() compares class names along the meta-object chain, so types derived from these
    // match too, without including Qt's private headers.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = textInputWithin(child))
            return found;
    }
    return nullptr;
}

void typeInto(QQuickWindow* window, const QString& name, const QString& text)
{
    QQuickItem* named = shownItemNamed(window->contentItem(), name);
    QQuickItem* input = named ? textInputWithin(named) : nullptr;
    if (input) {
        // Key events are sent to the window, which passes them to its focused item, so the focus
        // must move before the typing starts.
        input->forceActiveFocus(Qt::TabFocusReason);
        input->setProperty("text", QString());
        // A key per character, each with its text, as a keyboard would type it.
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(character.toUpper().unicode()),
                                QString(character), Qt::NoModifier);
    }
    // The 1 says that an input was found, not that it accepted every character; a validator or a
    // length limit may still have dropped some.
    say(QStringLiteral("typed %1 %2").arg(name).arg(input ? 1 : 0));
}

void pressKey(QQuickWindow* window, const QString& key)
{
    static const QList<std::pair<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>>> keys = {
        {QStringLiteral("Return"), {Qt::Key_Return, Qt::NoModifier}},
        {QStringLiteral("Escape"), {Qt::Key_Escape, Qt::NoModifier}},
        {QStringLiteral("Tab"), {Qt::Key_Tab, Qt::NoModifier}},
        {QStringLiteral("Backtab"), {Qt::Key_Backtab, Qt::ShiftModifier}},
    };
    for (const auto& [word, press] : keys) {
        if (word == key) {
            QTest::keyClick(window, press.first, press.second);
            say(QStringLiteral("keyed ") + key);
            return;
        }
    }
    // An unknown word sends no key but is still answered.
    say(QStringLiteral("keyed none"));
}

void probeText(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = shownItemNamed(window->contentItem(), name);
    // An item without a text property gives an empty value, not "text-missing".
    if (item)
        say(QStringLiteral("text %1 %2").arg(name, item->property("text").toString()));
    else
        say(QStringLiteral("text-missing ") + name);
}

void probeEnabled(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = shownItemNamed(window->contentItem(), name);
    // isEnabled() also takes disabled ancestors into account. A missing item and a disabled one
    // both give 0.
    say(QStringLiteral("enabled %1 %2").arg(name).arg(item && item->isEnabled() ? 1 : 0));
}

void pressControl(const QString& name, QQuickItem* within = nullptr)
{
    QQuickItem* control = accessibilitysweep::controlNamed(name, within);
    QQuickWindow* window = control ? control->window() : nullptr;
    // The middle is taken in scene coordinates: an untransformed 100x40 control at (20, 30) is
    // clicked at (70, 50).
    const QPoint middle = control ? control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint()
                                  : QPoint();
    // A control scrolled out of view can be found yet have its middle outside the window; it gets
    // no click and the answer is 0. The window is the control's own, which may differ from the one
    // run() was given.
    const bool onScreen = window && QRect(QPoint(), window->size()).contains(middle);
    if (onScreen)
        QTest::mouseClick(window, Qt::LeftButton, {}, middle);
    say(QStringLiteral("pressed %1 %2").arg(onScreen ? 1 : 0).arg(name));
}

void pressWithin(QQuickWindow* window, const QString& scope, const QString& name)
{
    // A missing scope has to stop here: passing null on to pressControl() would make it the
    // unscoped "press".
    if (QQuickItem* within = shownItemNamed(window->contentItem(), scope))
        pressControl(name, within);
    else
        say(QStringLiteral("pressed 0 ") + name);
}

bool popupsAtRest(QQuickWindow* window)
{
    for (QQuickItem* child : window->contentItem()->childItems()) {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (QQuickItem* popup : child->childItems()) {
            // Either value away from 1 counts as a transition in progress: a popup at opacity 0.6
            // holds the wait, one at opacity 1 and scale 1 does not.
            if (popup->isVisible() && (popup->opacity() < 1.0 || popup->scale() != 1.0))
                return false;
        }
    }
    return true;
}

// Popups open and close through short transitions; a picture or a sweep
// taken halfway would show a half-drawn dialog.
void settle(QQuickWindow* window)
{
    // The wait keeps processing events, so the transitions can advance; after five seconds the
    // answer is 0.
    const bool atRest = QTest::qWaitFor([window] { return popupsAtRest(window); }, 5000);
    say(QStringLiteral("settled %1").arg(atRest ? 1 : 0));
}

// Text items only, placeholders included: what a field holds was typed, not
// written by the program.
void sayShownTexts(QQuickItem* item, int& count)
{
    // Opacity multiplies down the tree, so nothing below a transparent item can be seen.
    // isVisible() alone would not tell, as it stays true at opacity 0.
    if (!item->isVisible() || item->opacity() <= 0.0)
        return;
    if (item->inherits("QQuickText")) {
        // Collapsing line breaks and runs of blanks keeps each text on one output line; a text of
        // blanks alone is skipped.
        const QString text = item->property("text").toString().simplified();
        if (!text.isEmpty()) {
            say(QStringLiteral("shown ") + text);
            ++count;
        }
    }
    for (QQuickItem* child : item->childItems())
        sayShownTexts(child, count);
}

// The size reaches the window system, and the window's layout, asynchronously.
void resizeWindow(QQuickWindow* window, int width, int height)
{
    const QSize was = window->size();
    // The window system may refuse or adjust the size. The wait's outcome is therefore ignored and
    // the size read back afterwards is reported.
    window->resize(width, height);
    (void)QTest::qWaitFor([&] { return window->size() == QSize(width, height); }, 3000);
    // One frame at the new size, so that the layout has followed it.
    QTest::qWait(100);
    say(QStringLiteral("resized %1 %2 was %3 %4")
            .arg(window->width())
            .arg(window->height())
            .arg(was.width())
            .arg(was.height()));
}

void probeRect(QQuickWindow* window, const QString& name)
{
    QQuickItem* item = shownItemNamed(window->contentItem(), name);
    if (!item) {
        say(QStringLiteral("rect-missing ") + name);
        return;
    }
    // This is the bounding box in the scene, with ancestors' scaling and rotation applied, and its
    // figures may be fractional.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    say(QStringLiteral("rect %1 %2 %3 %4 %5").arg(name).arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height()));
}

void sweepAccessibility()
{
    // The sweep is not limited to the window passed to run().
    const accessibilitysweep::Finding finding = accessibilitysweep::sweepAllWindows();
    for (const QString& missing : finding.missing)
        say(QStringLiteral("a11y-missing ") + missing);
    say(QStringLiteral("a11y-done %1 %2").arg(finding.checked).arg(finding.missing.size()));
}

} // namespace

bool run(const QString& line, QQuickWindow* window)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0);
    // Everything after the first blank is kept, so "type email a b" leaves "email a b", which
    // becomes the name "email" and the text "a b". A known command without its needed argument
    // matches no branch and returns false.
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (command == QLatin1String("type") && !rest.isEmpty())
        typeInto(window, rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    else if (command == QLatin1String("key"))
        pressKey(window, rest);
    else if (command == QLatin1String("text") && !rest.isEmpty())
        probeText(window, rest);
    else if (command == QLatin1String("enabled") && !rest.isEmpty())
        probeEnabled(window, rest);
    else if (command == QLatin1String("press") && !rest.isEmpty())
        pressControl(rest);
    else if (command == QLatin1String("press-in") && rest.contains(QLatin1Char(' ')))
        pressWithin(window, rest.section(QLatin1Char(' '), 0, 0), rest.section(QLatin1Char(' '), 1));
    else if (command == QLatin1String("settle"))
        settle(window);
    else if (command == QLatin1String("resize") && rest.contains(QLatin1Char(' ')))
        resizeWindow(window, rest.section(QLatin1Char(' '), 0, 0).toInt(), rest.section(QLatin1Char(' '), 1, 1).toInt());
    else if (command == QLatin1String("rect") && !rest.isEmpty())
        probeRect(window, rest);
    else if (command == QLatin1String("a11y"))
        sweepAccessibility();
    else if (command == QLatin1String("texts")) {
        int count = 0;
        // The overlay hangs under the content item, so this one walk covers open popups as well.
        sayShownTexts(window->contentItem(), count);
        say(QStringLiteral("shown-done %1").arg(count));
    }
    else
        return false;
    // True means the command was recognised, even if its answer reported a failure.
    return true;
}

} // namespace tourcommands
