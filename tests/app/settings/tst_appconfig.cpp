#include "SettingsSandbox.h"
#include "desktop/AutostartStore.h"
#include "settings/AppConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

using Settings = QList<QPair<QString, QVariant>>;

QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"),
                     QStringLiteral("Quorvel"));
}

// Everything the function writes to standard error.
QByteArray standardErrorOf(const std::function<void()>& run)
{
    QTemporaryFile capture;
    if (!capture.open())
        return "capture failed";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    capture.seek(0);
    return capture.readAll();
}

QString autostartEntryName()
{
    return QStringLiteral("Quorvel");
}

} // namespace

class TestAppConfig : public QObject {
    Q_OBJECT

public:
    explicit TestAppConfig(SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void init();

    void readsStoredSettings_data();
    void readsStoredSettings();
    void settersWriteThrough_data();
    void settersWriteThrough();
    void unchangedOrInvalidValuesWriteNothing_data();
    void unchangedOrInvalidValuesWriteNothing();
    void foreignKeysSurviveAWrite();
    void damagedStoreIsNotOverwritten_data();
    void damagedStoreIsNotOverwritten();
    void unopenableStoreGivesDefaults();

    void startWithWindows_data();
    void startWithWindows();
    void startsHidden_data();
    void startsHidden();

    void isValidApiUrl_data();
    void isValidApiUrl();
    void apiAddressesAreFixed();
    void apiUrlOverride_data();
    void apiUrlOverride();

    void metaObjectOrder();

private:
    QString settingsFile() const { return m_sandbox.userSettingsFile(); }
    QString autostartFolder() const { return m_sandbox.path(QStringLiteral("autostart")); }
    void writeSettings(const Settings& settings);

    SettingsSandbox& m_sandbox;
};

void TestAppConfig::init()
{
    SettingsSandbox::clear(settingsFile());
    QDir(autostartFolder()).removeRecursively();
    qunsetenv("QUORVEL_API_URL");
}

void TestAppConfig::writeSettings(const Settings& settings)
{
    auto s = store();
    for (const auto& [key, value] : settings)
        s.setValue(key, value);
}

void TestAppConfig::readsStoredSettings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("closeAction");
    QTest::addColumn<bool>("autoUpdateCheck");
    QTest::addColumn<bool>("multipath");
    QTest::addColumn<bool>("reconnectGame");
    QTest::addColumn<bool>("autoRoute");
    QTest::addColumn<int>("manualRouteId");

    QTest::newRow("no settings") << QByteArray() << "ask" << true << true << true << true << -1;
    QTest::newRow("legacy tray flag alone") << QByteArray("[ui]\ncloseToTray=true\n") << "tray" << true << true
                                            << true << true << -1;
    QTest::newRow("stored action beats the flag")
        << QByteArray("[ui]\ncloseAction=quit\ncloseToTray=true\n") << "quit" << true << true << true << true << -1;
    QTest::newRow("action in capitals: flag decides")
        << QByteArray("[ui]\ncloseAction=TRAY\ncloseToTray=false\n") << "ask" << true << true << true << true << -1;
    QTest::newRow("unknown action: flag decides")
        << QByteArray("[ui]\ncloseAction=minimise\ncloseToTray=true\n") << "tray" << true << true << true << true
        << -1;
    QTest::newRow("every value stored")
        << QByteArray("[update]\nautoCheck=false\n[tunnel]\nmultipath=false\nreconnectGame=false\n"
                      "[routes]\nauto=false\nmanualId=42\n")
        << "ask" << false << false << false << false << 42;
    QTest::newRow("route id not a number") << QByteArray("[routes]\nmanualId=abc\n") << "ask" << true << true << true
                                           << true << 0;

    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 37 + 11) & 0xff));
    QTest::newRow("binary garbage") << binary << "ask" << true << true << true << true << -1;
}

void TestAppConfig::readsStoredSettings()
{
    QFETCH(QByteArray, file);
    if (!file.isNull())
        QVERIFY(SettingsSandbox::writeFile(settingsFile(), file));

    const AppConfig config(autostartFolder());

    QTEST(config.closeAction(), "closeAction");
    QTEST(config.autoUpdateCheck(), "autoUpdateCheck");
    QTEST(config.multipath(), "multipath");
    QTEST(config.reconnectGame(), "reconnectGame");
    QTEST(config.autoRoute(), "autoRoute");
    QTEST(config.manualRouteId(), "manualRouteId");
}

void TestAppConfig::settersWriteThrough_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("key");

    QTest::newRow("closeAction") << QByteArray("closeAction") << QVariant(QStringLiteral("quit"))
                                 << "ui/closeAction";
    QTest::newRow("autoUpdateCheck") << QByteArray("autoUpdateCheck") << QVariant(false) << "update/autoCheck";
    QTest::newRow("multipath") << QByteArray("multipath") << QVariant(false) << "tunnel/multipath";
    QTest::newRow("reconnectGame") << QByteArray("reconnectGame") << QVariant(false) << "tunnel/reconnectGame";
    QTest::newRow("autoRoute") << QByteArray("autoRoute") << QVariant(false) << "routes/auto";
    QTest::newRow("manualRouteId") << QByteArray("manualRouteId") << QVariant(17) << "routes/manualId";
}

void TestAppConfig::settersWriteThrough()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, key);

    AppConfig config(autostartFolder());
    const QMetaProperty meta = config.metaObject()->property(config.metaObject()->indexOfProperty(property));
    QSignalSpy changed(&config, meta.notifySignal());

    QVERIFY(config.setProperty(property, value));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(config.property(property), value);
    QCOMPARE(store().value(key).toString(), value.toString());

    const AppConfig reread(autostartFolder());
    QCOMPARE(reread.property(property), value);
}

void TestAppConfig::unchangedOrInvalidValuesWriteNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("route id -1 while -1") << QByteArray("manualRouteId") << QVariant(-1);
    QTest::newRow("multipath on while on") << QByteArray("multipath") << QVariant(true);
    QTest::newRow("close action unchanged") << QByteArray("closeAction") << QVariant(QStringLiteral("ask"));
    QTest::newRow("close action in capitals") << QByteArray("closeAction") << QVariant(QStringLiteral("TRAY"));
    QTest::newRow("close action unknown") << QByteArray("closeAction") << QVariant(QStringLiteral("hide"));
    QTest::newRow("close action empty") << QByteArray("closeAction") << QVariant(QString());
}

void TestAppConfig::unchangedOrInvalidValuesWriteNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    AppConfig config(autostartFolder());
    const QVariant before = config.property(property);
    const QMetaProperty meta = config.metaObject()->property(config.metaObject()->indexOfProperty(property));
    QSignalSpy changed(&config, meta.notifySignal());

    config.setProperty(property, value);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(config.property(property), before);
    QVERIFY(store().allKeys().isEmpty());
}

void TestAppConfig::foreignKeysSurviveAWrite()
{
    // Other controllers keep their keys in the same store.
    writeSettings({{QStringLiteral("quickAccess/recent"), QStringList{QStringLiteral("a"), QStringLiteral("b")}},
                   {QStringLiteral("language"), QStringLiteral("es")},
                   {QStringLiteral("gameTarget/cs2"), 3}});

    AppConfig config(autostartFolder());
    config.setMultipath(false);

    auto s = store();
    QCOMPARE(s.value(QStringLiteral("tunnel/multipath")).toBool(), false);
    QCOMPARE(s.value(QStringLiteral("quickAccess/recent")).toStringList(),
             (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QCOMPARE(s.value(QStringLiteral("language")).toString(), QStringLiteral("es"));
    QCOMPARE(s.value(QStringLiteral("gameTarget/cs2")).toInt(), 3);
}

void TestAppConfig::damagedStoreIsNotOverwritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("readByQtBefore");

    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(char((i * 53 + 7) & 0xff));
    const QByteArray halfBroken("[ui\ncloseAction=tray\nthis line is no key\n[tunnel]\nmultipath=true\n");

    QTest::newRow("binary garbage") << binary << false;
    QTest::newRow("binary garbage, Qt read it earlier") << binary << true;
    QTest::newRow("broken section and stray line") << halfBroken << false;
    QTest::newRow("broken section and stray line, Qt read it earlier") << halfBroken << true;
}

void TestAppConfig::damagedStoreIsNotOverwritten()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, readByQtBefore);
    QVERIFY(SettingsSandbox::writeFile(settingsFile(), file));
    if (readByQtBefore) {
        // Qt now answers from its cache of the parsed file and reports no error.
        store().allKeys();
        QCOMPARE(store().status(), QSettings::NoError);
    }

    AppConfig config(autostartFolder());
    QSignalSpy changed(&config, &AppConfig::reconnectGameChanged);
    config.setReconnectGame(false);
    config.setManualRouteId(9);

    // The change holds for this run, the user's file stays as it was.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(config.reconnectGame(), false);
    QCOMPARE(SettingsSandbox::readFile(settingsFile()), file);
}

void TestAppConfig::unopenableStoreGivesDefaults()
{
    // A folder where the file belongs cannot be opened even by root, unlike a
    // file without read permission.
    QVERIFY(QDir().mkpath(settingsFile()));

    AppConfig config(autostartFolder());
    QCOMPARE(config.closeAction(), QStringLiteral("ask"));
    QCOMPARE(config.manualRouteId(), -1);
    config.setCloseAction(QStringLiteral("quit"));

    QCOMPARE(config.closeAction(), QStringLiteral("quit"));
    QVERIFY(QFileInfo(settingsFile()).isDir());
}

void TestAppConfig::startWithWindows_data()
{
    const QString command = QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1String("\" --minimized");
    QString otherCase = QCoreApplication::applicationFilePath();
    otherCase[otherCase.size() - 1] = otherCase.back().isUpper() ? otherCase.back().toLower() : otherCase.back().toUpper();

    QTest::addColumn<QString>("entryBefore");
    QTest::addColumn<bool>("readBefore");
    QTest::addColumn<bool>("switchTo");
    QTest::addColumn<int>("signalCount");
    QTest::addColumn<QString>("entryAfter");

    QTest::newRow("switch on") << QString() << false << true << 1 << command;
    QTest::newRow("switch on while on") << command << true << true << 0 << command;
    QTest::newRow("switch off") << command << true << false << 1 << QString();
    QTest::newRow("switch off while off") << QString() << false << false << 0 << QString();
    QTest::newRow("other arguments read as off, on rewrites")
        << (QLatin1Char('"') + QCoreApplication::applicationFilePath() + QLatin1String("\" --hidden")) << false
        << true << 1 << command;
    QTest::newRow("path in other letter case read as off, on rewrites")
        << (QLatin1Char('"') + otherCase + QLatin1String("\" --minimized")) << false << true << 1 << command;
    QTest::newRow("foreign program stays when switched off")
        << QStringLiteral("\"/opt/other/program\" --minimized") << false << false << 0
        << QStringLiteral("\"/opt/other/program\" --minimized");
}

void TestAppConfig::startsHidden_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hidden");

    const QString program = QStringLiteral("/opt/quorvel/quorvel");
    QTest::newRow("no arguments") << QStringList{program} << false;
    QTest::newRow("the autostart word") << QStringList{program, QStringLiteral("--minimized")} << true;
    QTest::newRow("anywhere in the list")
        << QStringList{program, QStringLiteral("--minimized"), QStringLiteral("--other")} << true;
    QTest::newRow("another letter case") << QStringList{program, QStringLiteral("--Minimized")} << false;
    QTest::newRow("part of a word") << QStringList{program, QStringLiteral("--minimized=1")} << false;
}

void TestAppConfig::startsHidden()
{
    QFETCH(QStringList, arguments);
    QTEST(AppConfig::startsHidden(arguments), "hidden");
}

void TestAppConfig::startWithWindows()
{
    QFETCH(QString, entryBefore);
    QFETCH(bool, readBefore);
    QFETCH(bool, switchTo);
    QFETCH(int, signalCount);
    QFETCH(QString, entryAfter);

    platform::AutostartStore run(QFile::encodeName(autostartFolder()).toStdString());
    if (!entryBefore.isEmpty())
        QVERIFY(run.setValue(autostartEntryName().toStdString(), entryBefore.toStdString()));

    AppConfig config(autostartFolder());
    QSignalSpy changed(&config, &AppConfig::startWithWindowsChanged);
    QCOMPARE(config.startWithWindows(), readBefore);

    config.setStartWithWindows(switchTo);

    QCOMPARE(changed.count(), signalCount);
    const auto entry = run.value(autostartEntryName().toStdString());
    QCOMPARE(entry ? QString::fromStdString(*entry) : QString(), entryAfter);
    QCOMPARE(config.startWithWindows(), entryAfter.startsWith(QLatin1Char('"') + QCoreApplication::applicationFilePath()
                                                              + QLatin1Char('"')));
}

void TestAppConfig::isValidApiUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");

    QTest::newRow("https with host") << "https://api.example.com" << true;
    QTest::newRow("https with port and path") << "https://api.example.com:8443/base" << true;
    QTest::newRow("http to localhost with port") << "http://localhost:8080" << true;
    QTest::newRow("http to localhost in capitals") << "http://LOCALHOST:8080" << true;
    QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1" << true;
    QTest::newRow("http to IPv6 loopback") << "http://[::1]:9000" << true;
    QTest::newRow("http to LAN address") << "http://192.168.1.10" << false;
    QTest::newRow("http to other loopback-range address") << "http://127.0.0.2" << false;
    QTest::newRow("http to public host") << "http://api.example.com" << false;
    QTest::newRow("http to localhost look-alike") << "http://localhost.example.com" << false;
    QTest::newRow("https with user") << "https://user@api.example.com" << false;
    QTest::newRow("https with user and password") << "https://user:secret@api.example.com" << false;
    QTest::newRow("https with query") << "https://api.example.com?x=1" << false;
    QTest::newRow("https with empty query") << "https://api.example.com?" << false;
    QTest::newRow("https with fragment") << "https://api.example.com#top" << false;
    QTest::newRow("ftp to localhost") << "ftp://localhost" << false;
    QTest::newRow("https without host") << "https://" << false;
    QTest::newRow("bare host") << "api.example.com" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppConfig::isValidApiUrl()
{
    QFETCH(QString, url);
    const AppConfig config(autostartFolder());
    QTEST(config.isValidApiUrl(url), "valid");
}

void TestAppConfig::apiAddressesAreFixed()
{
    AppConfig config(autostartFolder());
    QSignalSpy changed(&config, &AppConfig::apiBaseUrlChanged);

    QCOMPARE(config.apiBaseUrl(), QStringLiteral(QUORVEL_API_ENDPOINT));
    QCOMPARE(config.defaultApiBaseUrl(), config.apiBaseUrl());
    QCOMPARE(config.updateManifestUrl(), QStringLiteral(QUORVEL_API_ENDPOINT "/api/desktop/latest"));
    QString website = QStringLiteral(QUORVEL_WEBSITE);
    while (website.endsWith(QLatin1Char('/')))
        website.chop(1);
    QCOMPARE(config.websiteUrl(), website);

    config.setProperty("apiBaseUrl", QStringLiteral("https://elsewhere.example.com"));
    QMetaObject::invokeMethod(&config, "resetApiBaseUrl");

    QCOMPARE(config.apiBaseUrl(), QStringLiteral(QUORVEL_API_ENDPOINT));
    QCOMPARE(changed.count(), 0);
}

void TestAppConfig::apiUrlOverride_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("apiBaseUrl");
    QTest::addColumn<bool>("complains");

    const QString builtIn = QStringLiteral(QUORVEL_API_ENDPOINT);
    QTest::newRow("not set") << false << QByteArray() << builtIn << false;
    QTest::newRow("local stand-in") << true << QByteArray("http://127.0.0.1:8080") << "http://127.0.0.1:8080" << false;
    QTest::newRow("staging host") << true << QByteArray("https://staging.example.com") << "https://staging.example.com"
                                  << false;
    QTest::newRow("http to a LAN host") << true << QByteArray("http://10.0.0.5") << builtIn << true;
    QTest::newRow("credentials in it") << true << QByteArray("https://admin:hunter2@api.example.com") << builtIn
                                       << true;
    QTest::newRow("set but empty") << true << QByteArray("") << builtIn << true;
}

void TestAppConfig::apiUrlOverride()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QString, apiBaseUrl);
    QFETCH(bool, complains);
    if (set)
        qputenv("QUORVEL_API_URL", value);

    std::unique_ptr<AppConfig> config;
    const QByteArray complaint = standardErrorOf([&] { config = std::make_unique<AppConfig>(autostartFolder()); });

    QCOMPARE(config->apiBaseUrl(), apiBaseUrl);
    // The member and the manifest follow the deployment; the built-in address stays.
    QCOMPARE(config->defaultApiBaseUrl(), QStringLiteral(QUORVEL_API_ENDPOINT));
    QCOMPARE(config->updateManifestUrl(), apiBaseUrl + QStringLiteral("/api/desktop/latest"));
    QCOMPARE(complaint.count('\n'), complains ? 1 : 0);
    QVERIFY(!complaint.contains("hunter2"));
}

void TestAppConfig::metaObjectOrder()
{
    // QML and the other controllers rely on these names, in this order.
    const QStringList expectedMethods{
        QStringLiteral("apiBaseUrlChanged"), QStringLiteral("closeActionChanged"),
        QStringLiteral("startWithWindowsChanged"), QStringLiteral("autoUpdateCheckChanged"),
        QStringLiteral("multipathChanged"), QStringLiteral("reconnectGameChanged"),
        QStringLiteral("autoRouteChanged"), QStringLiteral("manualRouteIdChanged"),
        QStringLiteral("isValidApiUrl"), QStringLiteral("defaultApiBaseUrl"), QStringLiteral("resetApiBaseUrl")};
    const QStringList expectedProperties{
        QStringLiteral("apiBaseUrl"), QStringLiteral("updateManifestUrl"), QStringLiteral("startPage"),
        QStringLiteral("devTools"), QStringLiteral("websiteUrl"), QStringLiteral("startHidden"),
        QStringLiteral("closeAction"), QStringLiteral("startWithWindows"), QStringLiteral("autoUpdateCheck"),
        QStringLiteral("multipath"), QStringLiteral("reconnectGame"), QStringLiteral("autoRoute"),
        QStringLiteral("manualRouteId")};
    const QStringList constant{QStringLiteral("startPage"), QStringLiteral("devTools"), QStringLiteral("websiteUrl"),
                               QStringLiteral("startHidden")};

    const QMetaObject& meta = AppConfig::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).name());
    QCOMPARE(methods, expectedMethods);

    QStringList properties;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        properties << QString::fromLatin1(property.name());
        QCOMPARE(property.isConstant(), constant.contains(QString::fromLatin1(property.name())));
    }
    QCOMPARE(properties, expectedProperties);
    QCOMPARE(meta.property(meta.indexOfProperty("updateManifestUrl")).notifySignal().name(),
             QByteArray("apiBaseUrlChanged"));
}

QUORVEL_SANDBOXED_TEST_MAIN(TestAppConfig, QCoreApplication)

#include "tst_appconfig.moc"
