// The window's icon: the theme's under the desktop entry's name where a
// theme has it, as the installed program's icons are, and the program's own
// (the user interface module's picture, linked in) where none has.
#include "shell/AppShell.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestWindowIcon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theThemesIconUnderTheEntrysName();
    void theProgramsOwnWhereNoThemeHasIt();

private:
    QTemporaryDir m_themes;
};

void TestWindowIcon::theThemesIconUnderTheEntrysName()
{
    QVERIFY(m_themes.isValid());
    const QString theme = m_themes.path() + QStringLiteral("/hicolor");
    QVERIFY(QDir().mkpath(theme + QStringLiteral("/48x48/apps")));
    QFile index(theme + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QImage picture(48, 48, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(theme + QStringLiteral("/48x48/apps/") + AppShell::DesktopId + QStringLiteral(".png")));
    QIcon::setThemeSearchPaths({m_themes.path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));

    QCOMPARE(AppShell::DesktopId, QStringLiteral("gg.quorvel.Quorvel"));
    const QIcon icon = AppShell::windowIcon();
    QCOMPARE(icon.name(), AppShell::DesktopId);
    QVERIFY(!icon.pixmap(48, 48).isNull());
}

// The program's own picture at every size a theme offers, smallest first,
// each drawn at its size.
void TestWindowIcon::theProgramsOwnWhereNoThemeHasIt()
{
    QTemporaryDir empty;
    QIcon::setThemeSearchPaths({empty.path()});
    QIcon::setFallbackSearchPaths({});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = AppShell::windowIcon();
    QVERIFY(icon.name().isEmpty());
    QList<QSize> sizes;
    for (const int size : AppShell::IconSizes)
        sizes.append(QSize(size, size));
    QCOMPARE(icon.availableSizes(), sizes);
    QCOMPARE(sizes.constFirst(), QSize(16, 16));
    for (const QSize& size : sizes) {
        const QImage drawn = icon.pixmap(size).toImage();
        QCOMPARE(drawn.size(), size);
        // Not a blank square: the picture is drawn in it.
        bool drawnOn = false;
        for (int y = 0; y < drawn.height() && !drawnOn; ++y) {
            for (int x = 0; x < drawn.width() && !drawnOn; ++x)
                drawnOn = qAlpha(drawn.pixel(x, y)) > 0;
        }
        QVERIFY2(drawnOn, qPrintable(QStringLiteral("%1 px").arg(size.width())));
    }
}

int main(int argc, char** argv)
{
    // No screen is needed to load an icon.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestWindowIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowicon.moc"
