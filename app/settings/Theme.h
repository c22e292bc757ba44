#pragma once

#include <QColor>
#include <QObject>
#include <QString>

// The interface's one dark palette and its three font families, fixed for the
// run. The families are the look's names; installFontFallbacks() lets Linux
// map them to installed fonts of the same kind.
class Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor bgDeeper READ bgDeeper CONSTANT)
    Q_PROPERTY(QColor bgSub READ bgSub CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surface2 READ surface2 CONSTANT)
    Q_PROPERTY(QColor surface3 READ surface3 CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor line2 READ line2 CONSTANT)
    Q_PROPERTY(QColor line3 READ line3 CONSTANT)
    Q_PROPERTY(QColor fg READ fg CONSTANT)
    Q_PROPERTY(QColor fg2 READ fg2 CONSTANT)
    Q_PROPERTY(QColor fg3 READ fg3 CONSTANT)
    Q_PROPERTY(QColor fg4 READ fg4 CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accentInk READ accentInk CONSTANT)
    // A medium blue, despite the name.
    Q_PROPERTY(QColor cyan READ cyan CONSTANT)
    // A light sky blue, despite the name.
    Q_PROPERTY(QColor violet READ violet CONSTANT)
    Q_PROPERTY(QColor ok READ ok CONSTANT)
    Q_PROPERTY(QColor warn READ warn CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor info READ info CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)
    Q_PROPERTY(QString fontSans READ fontSans CONSTANT)
    Q_PROPERTY(QString fontDisplay READ fontDisplay CONSTANT)
    Q_PROPERTY(QString fontMono READ fontMono CONSTANT)

public:
    explicit Theme(QObject* parent = nullptr);

    // Lets a system without the three families show installed fonts of the
    // same kind: a proportional family for sans and display, a fixed-pitch
    // one for mono, each the desktop's own choice for that use where it is of
    // the right pitch (see Theme.cpp). A family that is installed still wins.
    // Needs the GUI application object, and must run before any text uses
    // the families: Qt keeps the first match it finds for a family.
    static void installFontFallbacks();

    QColor bg() const { return QColor(QStringLiteral("#05060a")); }
    QColor bgDeeper() const { return QColor(QStringLiteral("#030408")); }
    QColor bgSub() const { return QColor(QStringLiteral("#090c12")); }
    QColor surface() const { return QColor(QStringLiteral("#0e1219")); }
    QColor surface2() const { return QColor(QStringLiteral("#151a23")); }
    QColor surface3() const { return QColor(QStringLiteral("#1e242f")); }
    QColor line() const { return QColor(QStringLiteral("#1b212d")); }
    QColor line2() const { return QColor(QStringLiteral("#2a3240")); }
    QColor line3() const { return QColor(QStringLiteral("#465063")); }
    QColor fg() const { return QColor(QStringLiteral("#ffffff")); }
    QColor fg2() const { return QColor(QStringLiteral("#e6ebf3")); }
    QColor fg3() const { return QColor(QStringLiteral("#9aa5b7")); }
    QColor fg4() const { return QColor(QStringLiteral("#6b7688")); }
    QColor accent() const { return QColor(QStringLiteral("#3b78ff")); }
    QColor accentInk() const { return QColor(QStringLiteral("#ffffff")); }
    QColor cyan() const { return QColor(QStringLiteral("#5b8dff")); }
    QColor violet() const { return QColor(QStringLiteral("#8fd6ff")); }
    QColor ok() const { return QColor(QStringLiteral("#45e080")); }
    QColor warn() const { return QColor(QStringLiteral("#ffc24b")); }
    QColor danger() const { return QColor(QStringLiteral("#ff5468")); }
    QColor info() const { return QColor(QStringLiteral("#7ab8ff")); }
    QColor muted() const { return QColor(QStringLiteral("#8a94a6")); }
    QString fontSans() const { return QStringLiteral("Segoe UI"); }
    QString fontDisplay() const { return QStringLiteral("Bahnschrift"); }
    QString fontMono() const { return QStringLiteral("Cascadia Mono"); }
};
