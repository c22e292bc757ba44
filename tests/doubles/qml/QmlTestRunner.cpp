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
    // Every window drawn on the GUI thread (set here, not in ctest's
    // environment, so a suite run by hand and the pictures draw alike). The
    // threaded render loop corrupts the heap outside this project: with two
    // windows, Mesa 22.3.6's llvmpipe lets one render thread walk a scene that
    // another's is freeing (lp_scene_is_resource_referenced against
    // lp_scene_end_rasterization); and QtQuickTest's waitForRendering spies on
    // frameSwapped with a direct connection, which the render thread may still
    // call after the wait returned. The program draws one window, in software
    // where there is no GPU (SceneGraphChoice), so it meets neither. A loop
    // chosen by hand stands.
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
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
