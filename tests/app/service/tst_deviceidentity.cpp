// The device identity's pure steps: which values count, how a value is hashed,
// how the id follows from the hashes, and that the cached identity is stable.
#include "service/DeviceIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

using namespace DeviceIdentity;

namespace {

// The hashing scheme's labels, kept here apart from the code: a change in the
// code's copy re-identifies every computer and must fail this test.
const QByteArray ComponentLabel = QByteArrayLiteral("qvl-comp-1:");
// Heads the text that is hashed into the device id; each component then follows on a line of its
// own.
const QByteArray DeviceLabel = QByteArrayLiteral("qvl-device-1");

// Computes the expected hashes independently of the code under test. Hexadecimal digits are ASCII,
// so the Latin-1 conversion loses nothing.
QString sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// SHA-256 gives 32 bytes, hence 64 digits. Upper case is refused, because the text of a
// component's hash goes into the device id and another spelling would change it.
bool isHash(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// Nearly all of these tests pass in their own values and give the same result on any computer;
// only cachedIdentityIsStable reads the one it runs on.
class TestDeviceIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placeholders_data();
    void placeholders();
    void componentHash();
    void componentHashFoldsCaseAndBlanks_data();
    void componentHashFoldsCaseAndBlanks();
    void componentsSkipPlaceholders();
    void deviceIdFromOneComponent();
    void deviceIdIgnoresOrderAndEmptyHashes();
    void cachedIdentityIsStable();
};

void TestDeviceIdentity::placeholders_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("isPlaceholder");

    const char* const fillIns[] = {
        "To Be Filled By O.E.M.", "to be filled by oem", "Default string", "Not Specified", "Not Applicable",
        "Not Available", "None", "NULL", "N/A", "NA", "Unknown", "Invalid", "O.E.M.", "OEM",
        "System Serial Number", "Base Board Serial Number", "Chassis Serial Number", "Serial Number", "123456789",
        "0123456789", "03000200-0400-0500-0006-000700080009",
    };
    // Each text serves as the row's name and as its value, so a failure names the fill-in that was
    // not recognised.
    for (const char* fillIn : fillIns)
        QTest::newRow(fillIn) << QString::fromLatin1(fillIn) << true;

    // Blanks and a tab around the value and its letter case do not matter when it is compared with
    // the known fill-ins.
    QTest::newRow("fill-in in mixed case with blanks") << QStringLiteral("  tO bE fIlLeD bY o.E.m.\t") << true;
    QTest::newRow("empty") << QString() << true;
    // Without a single letter or digit there is nothing that could identify a computer.
    QTest::newRow("blanks and dashes") << QStringLiteral(" -- . ") << true;
    // Leaving out the dashes, one symbol is repeated throughout, which counts as no value. The
    // all-F UUID and "1111 1111" fall under the same rule.
    QTest::newRow("all-zero UUID") << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
    QTest::newRow("all-F UUID") << QStringLiteral("FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF") << true;
    QTest::newRow("repeated digit") << QStringLiteral("1111 1111") << true;
    QTest::newRow("one character") << QStringLiteral("x") << true;
    // Case is folded before the symbols are compared: "aAaA" becomes "aaaa", a single repeated
    // letter.
    QTest::newRow("same letter in two cases") << QStringLiteral("aAaA") << true;

    QTest::newRow("real UUID") << QStringLiteral("4C4C4544-0042-3510-8052-B4C04F564433") << false;
    QTest::newRow("real serial") << QStringLiteral(" AB12 ") << false;
    // Fill-ins match as whole values only. "OEM" alone is refused, "OEM-1234" is a usable serial.
    QTest::newRow("fill-in as part of a value") << QStringLiteral("OEM-1234") << false;
    // Two different symbols, 0 and 1, are enough for a value to count.
    QTest::newRow("two symbols") << QStringLiteral("0001") << false;
    QTest::newRow("cpu without brand") << QStringLiteral("GenuineIntel|906ea|") << false;
}

void TestDeviceIdentity::placeholders()
{
    QFETCH(QString, value);
    QFETCH(bool, isPlaceholder);
    QCOMPARE(isPlaceholderHardwareValue(value), isPlaceholder);
}

void TestDeviceIdentity::componentHash()
{
    // The hashed text is the label, the component's name, a colon and the trimmed lower-case
    // value, here "qvl-comp-1:board:ab12".
    QCOMPARE(hashDeviceComponent(QStringLiteral("board"), QStringLiteral("AB12")),
             sha256Hex(ComponentLabel + "board:ab12"));
    // Folding covers letters beyond ASCII, Ü to ü, and the text is hashed as UTF-8. Another
    // encoding would give other hashes for such serials.
    QCOMPARE(hashDeviceComponent(QStringLiteral("disk"), QStringLiteral("Série Ü")),
             sha256Hex(ComponentLabel + QStringLiteral("disk:série ü").toUtf8()));
    // The name is part of the hashed text, so the same serial on a disk and on a board gives two
    // unrelated hashes.
    QVERIFY(hashDeviceComponent(QStringLiteral("disk"), QStringLiteral("AB12"))
            != hashDeviceComponent(QStringLiteral("board"), QStringLiteral("AB12")));
}

void TestDeviceIdentity::componentHashFoldsCaseAndBlanks_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("upper case") << QStringLiteral("AB12");
    QTest::newRow("lower case") << QStringLiteral("ab12");
    QTest::newRow("blanks around") << QStringLiteral("  AB12 \t\n");
    QTest::newRow("mixed") << QStringLiteral(" aB12");
}

void TestDeviceIdentity::componentHashFoldsCaseAndBlanks()
{
    QFETCH(QString, value);
    // The reference is the value already trimmed and in lower case, so each row has to reduce to
    // exactly "ab12".
    QCOMPARE(hashDeviceComponent(QStringLiteral("board"), value),
             hashDeviceComponent(QStringLiteral("board"), QStringLiteral("ab12")));
}

void TestDeviceIdentity::componentsSkipPlaceholders()
{
    HardwareValues values;
    // Three of the five values are unusable: a UUID from the fill-in list, a fill-in text and an
    // empty string. Only disk and cpu may remain.
    values.smbios = QStringLiteral("03000200-0400-0500-0006-000700080009");
    values.board = QStringLiteral("To Be Filled By O.E.M.");
    values.disk = QStringLiteral("  VSER-123 ");
    values.cpu = QStringLiteral("GenuineIntel|906ea|Intel(R) Core(TM) i7-8700 CPU");
    values.machine = QString();

    const QJsonObject components = buildDeviceComponents(values);
    // Unusable values are left out altogether rather than stored with an empty hash. The keys come
    // back sorted.
    QCOMPARE(components.keys(), (QStringList{QStringLiteral("cpu"), QStringLiteral("disk")}));
    QCOMPARE(components.value(QStringLiteral("disk")).toString(),
             hashDeviceComponent(QStringLiteral("disk"), QStringLiteral("vser-123")));
    QCOMPARE(components.value(QStringLiteral("cpu")).toString(),
             hashDeviceComponent(QStringLiteral("cpu"), values.cpu));

    // Without usable values the id stays empty. Hashing the bare label instead would give all such
    // computers one and the same id.
    QVERIFY(buildDeviceComponents(HardwareValues{}).isEmpty());
    QCOMPARE(deviceIdFromComponents(QJsonObject{}), QString());
}

void TestDeviceIdentity::deviceIdFromOneComponent()
{
    const QString hash = hashDeviceComponent(QStringLiteral("machine"), QStringLiteral("3d1219c7c4c5404a"));
    const QString id = deviceIdFromComponents(QJsonObject{{QStringLiteral("machine"), hash}});
    // Each component adds a newline, its name, an equals sign and its hash. The newline leads, so
    // the text does not end with one.
    QCOMPARE(id, sha256Hex(DeviceLabel + "\nmachine=" + hash.toLatin1()));
    QVERIFY(isHash(id));
}

void TestDeviceIdentity::deviceIdIgnoresOrderAndEmptyHashes()
{
    const QString board = hashDeviceComponent(QStringLiteral("board"), QStringLiteral("AB12"));
    const QString cpu = hashDeviceComponent(QStringLiteral("cpu"), QStringLiteral("AuthenticAMD|a20f10|AMD EPYC"));
    const QString smbios = hashDeviceComponent(QStringLiteral("smbios"), QStringLiteral("4C4C4544-0042"));

    QJsonObject readFirst;
    readFirst.insert(QStringLiteral("smbios"), smbios);
    readFirst.insert(QStringLiteral("board"), board);
    readFirst.insert(QStringLiteral("cpu"), cpu);
    QJsonObject readLast;
    readLast.insert(QStringLiteral("cpu"), cpu);
    readLast.insert(QStringLiteral("board"), board);
    readLast.insert(QStringLiteral("smbios"), smbios);
    // An empty hash must be skipped: readLast has to give the same id as readFirst, which has no
    // disk at all.
    readLast.insert(QStringLiteral("disk"), QString());

    const QString id = deviceIdFromComponents(readFirst);
    QCOMPARE(deviceIdFromComponents(readLast), id);
    // Lines sorted: board, cpu, smbios.
    QCOMPARE(id, sha256Hex(DeviceLabel + "\nboard=" + board.toLatin1() + "\ncpu=" + cpu.toLatin1() + "\nsmbios="
                           + smbios.toLatin1()));
    // The id depends on each component present, so losing one of them yields a different id.
    readLast.remove(QStringLiteral("cpu"));
    QVERIFY(deviceIdFromComponents(readLast) != id);
}

void TestDeviceIdentity::cachedIdentityIsStable()
{
    // Reads the real computer. Where it offers no usable value, the id is empty, the components
    // are too, and the loop below checks nothing.
    const QString id = deviceId();
    QJsonObject components = deviceComponents();
    QCOMPARE(deviceId(), id);
    QCOMPARE(deviceComponents(), components);
    // The cached id and the cached components must belong together, so the id can be worked out
    // again from the components.
    QCOMPARE(deviceIdFromComponents(components), id);
    for (const QJsonValue& hash : std::as_const(components))
        QVERIFY(isHash(hash.toString()));

    // Edits only the local copy, to show that the cache cannot be changed through a returned
    // object. The inserted text makes the copy differ even on a computer without a "machine"
    // component.
    components.insert(QStringLiteral("smbios"), QStringLiteral("changed"));
    components.remove(QStringLiteral("machine"));
    QVERIFY(deviceComponents() != components);
    QCOMPARE(deviceId(), id);
}

QTEST_GUILESS_MAIN(TestDeviceIdentity)
#include "tst_deviceidentity.moc"
