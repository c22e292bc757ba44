/*
 * Derives a stable id for this computer from a few hardware and system values. The raw values are
 * read once, fill-ins are filtered out, and each remaining value is hashed under its name by
 * buildDeviceComponents. deviceIdFromComponents then hashes the sorted list of those hashes into
 * the id. The result sits in one static Identity, which both public getters copy from, so the id
 * and the components they return belong together.
 */
#include "service/DeviceIdentity.h"

#include "desktop/DeviceFacts.h"

#include <QCryptographicHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <string_view>

namespace DeviceIdentity {

namespace {

// The labels name each hashing scheme and its version. They are part of every
// id the service has stored: changing one re-identifies every computer.
constexpr std::string_view ComponentLabel = "qvl-comp-1:";
constexpr std::string_view DeviceLabel = "qvl-device-1";
// The length checks stop the build when an edit adds or removes a character; a change that keeps
// the length passes them.
static_assert(ComponentLabel.size() == 11);
static_assert(DeviceLabel.size() == 12);

// Entries must be lower case without outer spaces, because they are compared with text that folded
// has already trimmed and lowered.
constexpr std::array<QLatin1StringView, 21> PlaceholderTexts{
    QLatin1StringView("to be filled by o.e.m."),
    QLatin1StringView("to be filled by oem"),
    QLatin1StringView("default string"),
    QLatin1StringView("not specified"),
    QLatin1StringView("not applicable"),
    QLatin1StringView("not available"),
    QLatin1StringView("none"),
    QLatin1StringView("null"),
    QLatin1StringView("n/a"),
    QLatin1StringView("na"),
    QLatin1StringView("unknown"),
    QLatin1StringView("invalid"),
    QLatin1StringView("o.e.m."),
    QLatin1StringView("oem"),
    QLatin1StringView("system serial number"),
    QLatin1StringView("base board serial number"),
    QLatin1StringView("chassis serial number"),
    QLatin1StringView("serial number"),
    QLatin1StringView("123456789"),
    QLatin1StringView("0123456789"),
    QLatin1StringView("03000200-0400-0500-0006-000700080009"),
};

// The view points into the label's own storage and leaves out the terminating null, so only the
// visible characters enter the hash.
QByteArrayView bytesOf(std::string_view label)
{
    return QByteArrayView(label.data(), static_cast<qsizetype>(label.size()));
}

// Used for both the placeholder check and the hash, so a value read with other casing or padding
// still gives the same component.
QString folded(const QString& value)
{
    return value.trimmed().toLower();
}

// True for no letter or digit at all, or for the same one repeated
// (all-zero or all-"f" UUIDs, "1111-1111").
bool hasAtMostOneDistinctSymbol(const QString& text)
{
    // Stays null until the first letter or digit. An empty text or "----" therefore ends as true,
    // while "1-2" ends as false at the "2".
    QChar seen;
    for (const QChar c : text) {
        if (!c.isLetterOrNumber())
            continue;
        if (!seen.isNull() && c != seen)
            return false;
        seen = c;
    }
    return true;
}

struct Identity {
    QJsonObject components;
    QString deviceId;
};

HardwareValues readHardwareValues()
{
    const platform::DeviceFacts facts = platform::readDeviceFacts();
    // The braces fill HardwareValues by position: smbios, board, disk, cpu, machine. All five are
    // texts, so a swapped pair would compile and change the ids.
    return {QString::fromStdString(facts.systemUuid), QString::fromStdString(facts.boardSerial),
            QString::fromStdString(facts.diskSerial), QString::fromStdString(facts.cpu),
            QString::fromStdString(facts.machineGuid)};
}

Identity computeDeviceIdentity()
{
    Identity identity;
    identity.components = buildDeviceComponents(readHardwareValues());
    identity.deviceId = deviceIdFromComponents(identity.components);
    return identity;
}

const Identity& cachedIdentity()
{
    static const Identity identity = computeDeviceIdentity();
    return identity;
}

} // namespace

QString deviceId()
{
    return cachedIdentity().deviceId;
}

QJsonObject deviceComponents()
{
    return cachedIdentity().components;
}

bool isPlaceholderHardwareValue(const QString& value)
{
    const QString text = folded(value);
    const bool isKnownFillIn = std::any_of(PlaceholderTexts.begin(), PlaceholderTexts.end(),
                                           [&text](QLatin1StringView fillIn) { return text == fillIn; });
    return isKnownFillIn || hasAtMostOneDistinctSymbol(text);
}

QString hashDeviceComponent(const QString& name, const QString& value)
{
    // For the name "cpu" and the value " ABC " the hashed text is "qvl-comp-1:cpu:abc". With the
    // name inside, the same value under two names gives two different hashes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(bytesOf(ComponentLabel));
    hash.addData(name.toUtf8());
    hash.addData(QByteArrayView(":"));
    hash.addData(folded(value).toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QJsonObject buildDeviceComponents(const HardwareValues& values)
{
    // These names are hashed and also serve as JSON keys, so renaming one changes the device id
    // twice over.
    const std::array<std::pair<QString, const QString*>, 5> named{{
        {QStringLiteral("smbios"), &values.smbios},
        {QStringLiteral("board"), &values.board},
        {QStringLiteral("disk"), &values.disk},
        {QStringLiteral("cpu"), &values.cpu},
        {QStringLiteral("machine"), &values.machine},
    }};
    QJsonObject components;
    for (const auto& [name, value] : named) {
        if (!isPlaceholderHardwareValue(*value))
            components.insert(name, hashDeviceComponent(name, *value));
    }
    return components;
}

QString deviceIdFromComponents(const QJsonObject& components)
{
    QStringList lines;
    for (auto it = components.begin(); it != components.end(); ++it) {
        const QString hash = it.value().toString();
        if (!hash.isEmpty())
            lines.append(it.key() + QLatin1Char('=') + hash);
    }
    // Without this, computers with no usable value would all share the hash of the bare label.
    if (lines.isEmpty())
        return {};
    // Sorting by the whole "name=hash" line makes the id independent of the order in which the
    // object is walked.
    std::sort(lines.begin(), lines.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The hashed text is the label, a line break, then lines such as "board=..." and "cpu=..."
    // joined by line breaks, with none at the end.
    hash.addData(bytesOf(DeviceLabel));
    hash.addData(QByteArrayView("\n"));
    hash.addData(lines.join(QLatin1Char('\n')).toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace DeviceIdentity
