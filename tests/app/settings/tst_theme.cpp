#include "SettingsSandbox.h"
#include "settings/Theme.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QtTest>

namespace {

// The published look, in the order QML sees it.
QList<QPair<QByteArray, QVariant>> expectedProperties()
{
    QList<QPair<QByteArray, QVariant>> properties;
    const QList<QPair<const char*, const char*>> colours{
        {"bg", "#05060a"},       {"bgDeeper", "#030408"}, {"bgSub", "#090c12"},     {"surface", "#0e1219"},
        {"surface2", "#151a23"}, {"surface3", "#1e242f"}, {"line", "#1b212d"},      {"line2", "#2a3240"},
        {"line3", "#465063"},    {"fg", "#ffffff"},       {"fg2", "#e6ebf3"},       {"fg3", "#9aa5b7"},
        {"fg4", "#6b7688"},      {"accent", "#3b78ff"},   {"accentInk", "#ffffff"}, {"cyan", "#5b8dff"},
        {"violet", "#8fd6ff"},   {"ok", "#45e080"},       {"warn", "#ffc24b"},      {"danger", "#ff5468"},
        {"info", "#7ab8ff"},     {"muted", "#8a94a6"}};
    for (const auto& [name, hex] : colours)
        properties.append({QByteArray(name), QVariant(QColor(QString::fromLatin1(hex)))});
    properties.append({"fontSans", QVariant(QStringLiteral("Segoe UI"))});
    properties.append({"fontDisplay", QVariant(QStringLiteral("Bahnschrift"))});
    properties.append({"fontMono", QVariant(QStringLiteral("Cascadia Mono"))});
    return properties;
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

public:
    explicit TestTheme(SettingsSandbox&) {}

private slots:
    void propertiesInOrder();
    void palette_data();
    void palette();
    void fontFamiliesFindInstalledFonts_data();
    void fontFamiliesFindInstalledFonts();
};

void TestTheme::propertiesInOrder()
{
    QList<QByteArray> expected;
    for (const auto& property : expectedProperties())
        expected << property.first;
    const QMetaObject& meta = Theme::staticMetaObject;
    QList<QByteArray> names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << meta.property(i).name();
    QCOMPARE(names, expected);
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 0);
}

void TestTheme::palette_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QVariant>("value");
    for (const auto& [name, value] : expectedProperties())
        QTest::newRow(name.constData()) << name << value;
}

void TestTheme::palette()
{
    QFETCH(QByteArray, name);
    QFETCH(QVariant, value);

    const Theme theme;
    const QMetaProperty property = Theme::staticMetaObject.property(Theme::staticMetaObject.indexOfProperty(name));
    QVERIFY(property.isConstant());
    QVERIFY(!property.hasNotifySignal());
    QVERIFY(!property.isWritable());
    QCOMPARE(property.read(&theme), value);
    QCOMPARE(property.read(&theme), property.read(&theme));
}

void TestTheme::fontFamiliesFindInstalledFonts_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("fixedPitch");

    QTest::newRow("sans") << QByteArray("fontSans") << false;
    QTest::newRow("display") << QByteArray("fontDisplay") << false;
    QTest::newRow("mono") << QByteArray("fontMono") << true;
}

void TestTheme::fontFamiliesFindInstalledFonts()
{
    QFETCH(QByteArray, property);
    QFETCH(bool, fixedPitch);
    Theme::installFontFallbacks();

    const Theme theme;
    const QFontInfo info(QFont(theme.property(property).toString()));

    QVERIFY2(!info.family().isEmpty(), "no font found");
    QCOMPARE(info.fixedPitch(), fixedPitch);
}

QUORVEL_SANDBOXED_TEST_MAIN(TestTheme, QGuiApplication)

#include "tst_theme.moc"
