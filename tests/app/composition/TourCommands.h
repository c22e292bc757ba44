#pragma once

class QQuickItem;
class QQuickWindow;
class QString;

// The harness commands a walk through the whole window needs, besides
// "click" and "screenshot":
//   "type <objectName> <text>"   the first shown item of that name (or the
//                                text field inside it) takes the focus, loses
//                                its text and gets the text as key presses:
//                                "typed <objectName> <0|1>";
//   "key <Return|Escape|Tab|Backtab>"  one key press on the focused item: "keyed <key>";
//   "text <objectName>"          "text <objectName> <value>" of the first shown
//                                item of that name, "text-missing <objectName>";
//   "enabled <objectName>"       "enabled <objectName> <0|1>": 1 when an item of
//                                that name is shown and enabled;
//   "press <accessible name>"    a left click in the middle of the first shown
//                                control a screen reader announces by that name:
//                                "pressed <0|1> <name>";
//   "press-in <objectName> <accessible name>"  the same, among the controls
//                                inside the first shown item of that objectName;
//   "settle"                     waits until no shown popup is halfway through
//                                its opening or closing: "settled <0|1>";
//   "a11y"                       "a11y-missing <description>" for each shown
//                                control without an accessible role or name,
//                                then "a11y-done <checked> <missing>";
//   "texts"                      "shown <text>" for every text item shown in
//                                the window and its open popups (line breaks
//                                as blanks; fields' contents left out), then
//                                "shown-done <count>";
//   "resize <width> <height>"    the window asked for that size, as a window
//                                manager would: "resized <width> <height> was
//                                <width> <height>" with the size it took and
//                                the one it had;
//   "rect <objectName>"          "rect <objectName> <x> <y> <width> <height>"
//                                of the first shown item of that name in the
//                                window's coordinates, "rect-missing <objectName>".
namespace tourcommands {

// The first shown item of that objectName along the visual tree, where loaded
// items hang too, looked for in open popups first: pages and dialogs that are
// not on screen reuse names. A path "outer/inner" looks for inner inside outer.
QQuickItem* shownItemNamed(QQuickItem* root, const QString& path);

// false when the line is none of these commands.
bool run(const QString& line, QQuickWindow* window);

} // namespace tourcommands
