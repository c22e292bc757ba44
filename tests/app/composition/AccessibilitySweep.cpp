/*
 * Walks the item trees of the shown Quick windows and asks Qt's accessibility interface for roles
 * and names, either to list clickable items that lack a name or to find one control by its name.
 * Both entry points switch accessibility on, then descend from each window's content item, or from
 * a given item in the lookup. Both walks drop a hidden, disabled or fully transparent item with
 * its whole subtree; the sweep also drops ignored ones.
 */
#include "AccessibilitySweep.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

namespace accessibilitysweep {
namespace {

// The roles a reader announces as something to press or pick.
bool isControlRole(QAccessible::Role role)
{
    // A role outside this list makes announcedControl climb on and findControl pass the item over,
    // so a further kind of control has to be added here to count.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::ComboBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Cell:
        return true;
    default:
        return false;
    }
}

bool isIgnored(const QQuickItem* item)
{
    // The attached Accessible object is a QObject child of its item, matched by class name; an
    // item without one counts as not ignored.
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("ignored").toBool();
    }
    return false;
}

bool isTransparent(const QQuickItem* item)
{
    // Opacity is not passed down in the property: a child of a parent at 0 still reports its own
    // 1, so the ancestors have to be asked too.
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.0)
            return true;
    }
    return false;
}

bool acceptsLeftClick(const QQuickItem* item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox"))
        return true;
    if (item->inherits("QQuickMouseArea"))
        return item->property("acceptedButtons").value<Qt::MouseButtons>().testFlag(Qt::LeftButton);
    // Handlers are not items, so the walk over childItems() never meets them; they are looked up
    // here on the item that owns them.
    for (const QObject* child : item->children()) {
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return true;
    }
    return false;
}

QString accessibleName(QQuickItem* item)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    // Trimming turns a name made only of blanks into an empty one, which the sweep then reports as
    // missing.
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

QAccessible::Role accessibleRole(QQuickItem* item)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    // NoRole is not a control role, so an item without an interface is simply climbed past.
    return face ? face->role() : QAccessible::NoRole;
}

// The item itself when a reader announces it as a control, otherwise the
// nearest such item around it.
QQuickItem* announcedControl(QQuickItem* item)
{
    for (QQuickItem* up = item; up; up = up->parentItem()) {
        if (isControlRole(accessibleRole(up)))
            return up;
    }
    return nullptr;
}

QString describe(QQuickItem* item)
{
    QStringList path;
    // Prepending while climbing puts the outermost name first, and unnamed items leave no gap:
    // "save" in an unnamed row in "page" gives page/save.
    for (const QQuickItem* up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            path.prepend(up->objectName());
    }
    QString type = QString::fromLatin1(item->metaObject()->className());
    // Types declared in QML carry a generated suffix, so Foo_QMLTYPE_12 is reported as Foo.
    type = type.section(QLatin1String("_QML"), 0, 0);
    const QString text = item->property("text").toString();
    return QStringLiteral("%1 %2%3").arg(type, path.join(QLatin1Char('/')),
                                         text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

void sweep(QQuickItem* item, Finding& finding)
{
    if (!item->isVisible() || !item->isEnabled() || isIgnored(item) || isTransparent(item))
        return;
    if (acceptsLeftClick(item)) {
        ++finding.checked;
        // A mouse area inside a button borrows the button's name. The search ends at the nearest
        // control, so if that one is nameless, a named control further out does not help.
        QQuickItem* control = announcedControl(item);
        if (!control || accessibleName(control).isEmpty())
            finding.missing.append(describe(item));
    }
    // Children are visited even below a clickable item, so a button and a mouse area inside it
    // count as two.
    for (QQuickItem* child : item->childItems())
        sweep(child, finding);
}

QList<QQuickWindow*> shownWindows()
{
    QList<QQuickWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            windows.append(quick);
    }
    return windows;
}

// Depth first, parent before children, so when several controls share a name the first one met is
// returned.
QQuickItem* findControl(QQuickItem* item, const QString& name)
{
    if (!item->isVisible() || !item->isEnabled() || isTransparent(item))
        return nullptr;
    // The accessible name is trimmed but the wanted one is not, so outer blanks in name prevent a
    // match, and an empty name finds the first nameless control.
    if (isControlRole(accessibleRole(item)) && accessibleName(item) == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findControl(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

Finding sweepAllWindows()
{
    QAccessible::setActive(true);
    Finding finding;
    for (QQuickWindow* window : shownWindows())
        sweep(window->contentItem(), finding);
    return finding;
}

QQuickItem* controlNamed(const QString& name, QQuickItem* within)
{
    QAccessible::setActive(true);
    // A given item limits the search: if nothing matches inside it, the result is null and the
    // windows are not tried.
    if (within)
        return findControl(within, name);
    for (QQuickWindow* window : shownWindows()) {
        if (QQuickItem* found = findControl(window->contentItem(), name))
            return found;
    }
    return nullptr;
}

} // namespace accessibilitysweep
