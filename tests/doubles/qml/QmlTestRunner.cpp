#include "QmlTestRunner.h"

#include "QmlTestSetup.h"
#include "QmlWarningGuard.h"
#include "settings/Theme.h"

#include <QApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int runQmlTests(int argc, char** argv, const char* name, const char* sourceDir, const char* screenshotDir)
{
    // The flags and covers drawn at build time.
    Q_INIT_RESOURCE(game_assets);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A widgets application, as the program's entry makes: the tray icon needs it.
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    Theme::installFontFallbacks();

    QmlWarningGuard guard;
    QmlTestSetup setup(guard, QString::fromUtf8(screenshotDir));
    int result = quick_test_main_with_setup(argc, argv, name, sourceDir, &setup);

    const QStringList stray = guard.strayWarnings();
    for (const QString& warning : stray)
        std::fprintf(stderr, "QML warning outside a test function: %s\n", qPrintable(warning));
    if (!stray.isEmpty() && result == 0)
        result = 1;
    return result;
}
