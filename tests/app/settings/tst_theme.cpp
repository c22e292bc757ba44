/*
 * Checks the theme's constant colours and font names against one table, then checks that the fonts
 * really found have the right pitch. The table drives both the order test and the value test, so a
 * change to the theme has to be repeated there. Font matching is tried first in this process with
 * the machine's own setup, then in a separate probe program for each generated fontconfig file,
 * because that configuration is picked up through the environment when a process starts using
 * fonts. The probe's printed lines are parsed and compared with the families each setup offers.
 */
#include "SettingsSandbox.h"
#include "settings/Theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMetaProperty>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The published look, in the order QML sees it.
QList<QPair<QByteArray, QVariant>> expectedProperties()
{
    // Order matters here: propertiesInOrder() compares this list with the declaration order, so a
    // new property must be inserted at the matching place.
    QList<QPair<QByteArray, QVariant>> properties;
    const QList<QPair<const char*, const char*>> colours{
        {"bg", "#05060a"},       {"bgDeeper", "#030408"}, {"bgSub", "#090c12"},     {"surface", "#0e1219"},
        {"surface2", "#151a23"}, {"surface3", "#1e242f"}, {"line", "#1b212d"},      {"line2", "#2a3240"},
        {"line3", "#465063"},    {"fg", "#ffffff"},       {"fg2", "#e6ebf3"},       {"fg3", "#9aa5b7"},
        {"fg4", "#6b7688"},      {"accent", "#3b78ff"},   {"accentInk", "#ffffff"}, {"cyan", "#5b8dff"},
        {"violet", "#8fd6ff"},   {"ok", "#45e080"},       {"warn", "#ffc24b"},      {"danger", "#ff5468"},
        {"info", "#7ab8ff"},     {"muted", "#8a94a6"}};
    // Stored as QColor rather than text, because QVariant comparison also looks at the type: a
    // theme property holding the string "#05060a" would not be equal.
    for (const auto& [name, hex] : colours)
        properties.append({QByteArray(name), QVariant(QColor(QString::fromLatin1(hex)))});
    properties.append({"fontSans", QVariant(QStringLiteral("Segoe UI"))});
    properties.append({"fontDisplay", QVariant(QStringLiteral("Bahnschrift"))});
    properties.append({"fontMono", QVariant(QStringLiteral("Cascadia Mono"))});
    return properties;
}

// Three DejaVu families that every machine with the project's packages has,
// one of them fixed-pitch, linked into the test's own folder.
constexpr const char* DejaVuDir = "/usr/share/fonts/truetype/dejavu";
constexpr const char* DejaVuFiles[] = {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSerif.ttf"};
// The family names of the files above, to be kept in step with them: a family the probe finds but
// this list lacks fails the test.
const QStringList DejaVuFamilies{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono"),
                                 QStringLiteral("DejaVu Serif")};

// The URW base fonts (fonts-urw-base35) as Debian installs them: each family
// twice, as OpenType and as Type 1, so that Qt names it with its foundry.
const QStringList UrwDirs{QStringLiteral("/usr/share/fonts/opentype/urw-base35"),
                          QStringLiteral("/usr/share/fonts/type1/urw-base35"),
                          QStringLiteral("/usr/share/fonts/X11/Type1")};
// Written without a foundry, since withoutFoundry() strips it before the lookup.
const QStringList UrwFamilies{QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Mono PS"),
                              QStringLiteral("Nimbus Roman"), QStringLiteral("Nimbus Sans Narrow"),
                              QStringLiteral("URW Gothic"), QStringLiteral("URW Bookman"), QStringLiteral("C059"),
                              QStringLiteral("P052"), QStringLiteral("D050000L"), QStringLiteral("Z003"),
                              QStringLiteral("Standard Symbols PS")};

// The system's own rules: the generic names as the installed packages alias them.
const QString SystemRules = QStringLiteral("<include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n");

// A fontconfig configuration over the DejaVu families (when `dejaVu`) and
// `dirs`, with `rules` and a cache of its own.
QString writeFontConfig(const QTemporaryDir& dir, bool dejaVu, const QStringList& dirs, const QString& rules)
{
    QString folders;
    if (dejaVu) {
        const QString fonts = dir.filePath(QStringLiteral("fonts"));
        QDir().mkpath(fonts);
        // Linking single files limits the setup to these three; naming the system folder itself
        // would let in whatever else is installed there.
        for (const char* file : DejaVuFiles)
            QFile::link(QStringLiteral("%1/%2").arg(QLatin1String(DejaVuDir), QLatin1String(file)),
                        QStringLiteral("%1/%2").arg(fonts, QLatin1String(file)));
        folders += QStringLiteral("<dir>%1</dir>\n").arg(fonts);
    }
    for (const QString& folder : dirs)
        folders += QStringLiteral("<dir>%1</dir>\n").arg(folder);
    const QString path = dir.filePath(QStringLiteral("fonts.conf"));
    QFile conf(path);
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    // All three texts go into one arg() call, so a "%1" inside an inserted path or rule is not
    // taken for a placeholder. The cache lies in the temporary folder, which keeps the machine's
    // font cache out of the result.
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                              "<fontconfig>\n%1<cachedir>%2</cachedir>\n%3</fontconfig>\n")
                   .arg(folders, dir.filePath(QStringLiteral("cache")), rules)
                   .toUtf8());
    // The file closes as it goes out of scope, so its text is flushed before the caller starts the
    // probe. An empty path, returned above, means it could not be opened.
    return path;
}

// What Qt calls a family that two foundries ship, less the foundry.
QString withoutFoundry(const QString& family)
{
    // For example, "P052 [urw]" has its bracket mark at 4 and becomes "P052". Without one the
    // index is -1 and the name is returned unchanged.
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 ? family.left(bracket) : family;
}

// Builds a complete fontconfig alias that places the family ahead of the generic name, so several
// results can simply be joined. Strong binding keeps the preference from being outweighed by
// weaker criteria such as language.
QString preferRule(const char* generic, const char* family)
{
    return QStringLiteral("<alias binding=\"strong\"><family>%1</family><prefer><family>%2</family></prefer></alias>\n")
        .arg(QLatin1String(generic), QLatin1String(family));
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT

public:
    // Takes the sandbox as the other test class given to the same main macro does, but keeps
    // nothing, as no test here touches settings.
    explicit TestTheme(SettingsSandbox&) {}

private slots:
    void propertiesInOrder();
    void palette_data();
    void palette();
    void fontFamiliesFindInstalledFonts_data();
    void fontFamiliesFindInstalledFonts();
    void fallbacksHaveTheRightPitchWhateverTheConfiguration_data();
    void fallbacksHaveTheRightPitchWhateverTheConfiguration();
};

void TestTheme::propertiesInOrder()
{
    QList<QByteArray> expected;
    for (const auto& property : expectedProperties())
        expected << property.first;
    const QMetaObject& meta = Theme::staticMetaObject;
    QList<QByteArray> names;
    // Starting at the offset leaves out what QObject itself declares, such as objectName.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << meta.property(i).name();
    QCOMPARE(names, expected);
    // Signals, slots and invokable methods all count here, so adding one to the theme fails this
    // check; plain static functions do not count.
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
    // An unknown name gives index -1 and an invalid property, which the isConstant() check then
    // catches.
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
    // Has to run before the font below is resolved, or the requested name would be matched without
    // the fallbacks.
    Theme::installFontFallbacks();

    const Theme theme;
    // QFontInfo describes the font actually matched, while QFont would only repeat the requested
    // name. The family depends on the machine, so just its pitch is compared.
    const QFontInfo info(QFont(theme.property(property).toString()));

    QVERIFY2(!info.family().isEmpty(), "no font found");
    QCOMPARE(info.fixedPitch(), fixedPitch);
}

// Generic names are only as good as the machine's font configuration: one
// without aliases for them, or with aliases that another package put first,
// answers "monospace" with a proportional family. The fallbacks still find a
// fixed-pitch family for mono and proportional ones for the others.
void TestTheme::fallbacksHaveTheRightPitchWhateverTheConfiguration_data()
{
    QTest::addColumn<bool>("dejaVu");
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("installed");

    QTest::newRow("no generic names") << true << QStringList() << QString() << DejaVuFamilies;
    // The aliases are deliberately crossed: "monospace" leads to a proportional family and the
    // other two to a fixed-pitch one. Trusting the generic names would get every pitch wrong.
    QTest::newRow("generic names on the wrong pitch")
        << true << QStringList()
        << preferRule("monospace", "DejaVu Serif") + preferRule("sans-serif", "DejaVu Sans Mono")
               + preferRule("serif", "DejaVu Sans Mono")
        << DejaVuFamilies;
    QTest::newRow("generic names as usual")
        << true << QStringList() << preferRule("monospace", "DejaVu Sans Mono") + preferRule("sans-serif", "DejaVu Sans")
        << DejaVuFamilies;
    // Where the generic names lead to the URW fonts, each family comes with
    // its foundry in Qt's name for it, which no substitution matches.
    QTest::newRow("URW base fonts") << false << UrwDirs << SystemRules << UrwFamilies;
    // Both sets are offered and either may be picked, so the allowed families are the two lists
    // together.
    QTest::newRow("URW base fonts beside DejaVu") << true << UrwDirs << SystemRules << DejaVuFamilies + UrwFamilies;
}

void TestTheme::fallbacksHaveTheRightPitchWhateverTheConfiguration()
{
    QFETCH(bool, dejaVu);
    QFETCH(QStringList, dirs);
    QFETCH(QString, rules);
    QFETCH(QStringList, installed);
    // Checked first so that a missing package is reported as such and not as a puzzling font
    // mismatch.
    for (const QString& folder : dirs)
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder + QStringLiteral(" is missing: see scripts/install-deps.sh")));
    // Holds the configuration, the links and the cache, and deletes them when destroyed, so it has
    // to outlive the probe.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString config = writeFontConfig(dir, dejaVu, dirs, rules);
    QVERIFY(!config.isEmpty());

    QProcess probe;
    // Starts from a copy of the current environment and overrides two variables: one selects the
    // generated configuration, the other lets the probe run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(THEME_FONT_PROBE), {});
    // The cache folder is new for each row, so fontconfig has to scan the fonts again. A probe
    // that cannot start also fails here.
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(probe.exitCode(), 0);

    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList properties;
    for (const QString& line : lines) {
        // A line such as "fontMono DejaVu Sans Mono|1" splits at its first space into the property
        // and the rest. The family may contain spaces itself and ends at the first bar; the last
        // field is the pitch flag.
        const QString property = line.section(QLatin1Char(' '), 0, 0);
        const QString family = line.section(QLatin1Char(' '), 1).section(QLatin1Char('|'), 0, 0);
        const bool fixedPitch = line.section(QLatin1Char('|'), -1) == QLatin1String("1");
        QVERIFY2(installed.contains(withoutFoundry(family)), qPrintable(line));
        // Comparing the two booleans covers both directions: fontMono must be fixed-pitch and the
        // others must not be.
        QVERIFY2(fixedPitch == (property == QLatin1String("fontMono")), qPrintable(line));
        properties << property;
    }
    // Guards against missing, repeated or reordered lines; with empty output the loop above would
    // check nothing. The extra parentheses keep the commas from splitting the macro's arguments.
    QCOMPARE(properties, (QStringList{QStringLiteral("fontSans"), QStringLiteral("fontDisplay"), QStringLiteral("fontMono")}));
}

// Font lookup needs a QGuiApplication; a QCoreApplication would not be enough.
QUORVEL_SANDBOXED_TEST_MAIN(TestTheme, QGuiApplication)

#include "tst_theme.moc"
