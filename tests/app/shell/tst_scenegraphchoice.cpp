// The scene graph the window draws with: Qt's software one where OpenGL could
// only be a software rasterizer, unless the user chose.
#include "shell/SceneGraphChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The decision and the reading of the machine are tested apart: choice() hands made-up facts to
// softwareWanted(), while factsOfTheMachine() has readFacts() look at a temporary device folder
// and at variables set for the row.
class SceneGraphChoiceTest : public QObject {
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void factsOfTheMachine_data();
    void factsOfTheMachine();
};

void SceneGraphChoiceTest::choice_data()
{
    QTest::addColumn<bool>("chosenByUser");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("gpu");
    QTest::addColumn<bool>("software");
    QTest::newRow("a GPU") << false << false << true << false;
    QTest::newRow("no GPU") << false << false << false << true;
    // Forced software outweighs the GPU, since OpenGL would not use it.
    QTest::newRow("a GPU, Mesa told to draw in software") << false << true << true << true;
    QTest::newRow("no GPU, the user's choice") << true << false << false << false;
    // The user's choice outweighs both other facts: forced alone would give true, as two rows
    // above.
    QTest::newRow("forced, the user's choice") << true << true << true << false;
}

void SceneGraphChoiceTest::choice()
{
    QFETCH(bool, chosenByUser);
    QFETCH(bool, forced);
    QFETCH(bool, gpu);
    QFETCH(bool, software);
    // The facts go in by position and are all bool, so a swapped pair would still compile.
    QCOMPARE(SceneGraphChoice::softwareWanted({chosenByUser, forced, gpu}), software);
}

void SceneGraphChoiceTest::factsOfTheMachine_data()
{
    // Paths below the temporary device folder; one ending in a slash makes a folder with nothing
    // in it.
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("chosenByUser");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("gpu");
    QTest::newRow("nothing") << QStringList() << QStringList() << false << false << false;
    QTest::newRow("a render node") << QStringList{"dri/renderD128"} << QStringList() << false << false << true;
    QTest::newRow("a card only") << QStringList{"dri/card0"} << QStringList() << false << false << true;
    QTest::newRow("an empty dri folder") << QStringList{"dri/"} << QStringList() << false << false << false;
    QTest::newRow("NVIDIA's node") << QStringList{"nvidiactl"} << QStringList() << false << false << true;
    // Choosing the software backend counts as a choice by the user, not as OpenGL being forced to
    // software.
    QTest::newRow("QT_QUICK_BACKEND") << QStringList() << QStringList{"QT_QUICK_BACKEND=software"} << true << false
                                      << false;
    QTest::newRow("QSG_RHI_BACKEND") << QStringList() << QStringList{"QSG_RHI_BACKEND=opengl"} << true << false
                                     << false;
    QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1") << QStringList{"dri/renderD128"}
                                             << QStringList{"LIBGL_ALWAYS_SOFTWARE=1"} << false << true << true;
    // Being set is not enough: the value 0 leaves OpenGL unforced.
    QTest::newRow("LIBGL_ALWAYS_SOFTWARE=0") << QStringList() << QStringList{"LIBGL_ALWAYS_SOFTWARE=0"} << false
                                             << false << false;
    QTest::newRow("GALLIUM_DRIVER=llvmpipe") << QStringList() << QStringList{"GALLIUM_DRIVER=llvmpipe"} << false
                                             << true << false;
    // Only the driver's name differs from the row before, so the value has to be read here too.
    QTest::newRow("GALLIUM_DRIVER=radeonsi") << QStringList() << QStringList{"GALLIUM_DRIVER=radeonsi"} << false
                                             << false << false;
}

void SceneGraphChoiceTest::factsOfTheMachine()
{
    QFETCH(QStringList, devices);
    QFETCH(QStringList, environment);
    QFETCH(bool, chosenByUser);
    QFETCH(bool, forced);
    QFETCH(bool, gpu);
    QTemporaryDir dev;
    for (const QString& device : devices) {
        // path() cuts at the last slash: "dri/renderD128" and "dri/" both give the dri folder,
        // "nvidiactl" the temporary folder itself.
        QDir(dev.path()).mkpath(QFileInfo(dev.filePath(device)).path());
        if (!device.endsWith(QLatin1Char('/'))) {
            // An ordinary empty file stands for the device node, so the row holds only if
            // readFacts() does not ask for a real device.
            QFile node(dev.filePath(device));
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
    }
    // The variables are cleared first, so that settings inherited from the desktop or the build
    // machine cannot change a row's result.
    const QByteArrayList names = {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER"};
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    // Splits at the first equals sign: "GALLIUM_DRIVER=llvmpipe" sets GALLIUM_DRIVER to llvmpipe,
    // and a value may hold further equals signs.
    for (const QString& setting : environment)
        qputenv(setting.section(QLatin1Char('='), 0, 0).toUtf8().constData(),
                setting.section(QLatin1Char('='), 1).toUtf8());
    const SceneGraphChoice::Facts facts = SceneGraphChoice::readFacts(dev.path());
    // Cleared before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the row's variables set.
    for (const QByteArray& name : names)
        qunsetenv(name.constData());
    QCOMPARE(facts.chosenByUser, chosenByUser);
    QCOMPARE(facts.openGlForcedToSoftware, forced);
    QCOMPARE(facts.gpuDevice, gpu);
}

QTEST_GUILESS_MAIN(SceneGraphChoiceTest)
#include "tst_scenegraphchoice.moc"
