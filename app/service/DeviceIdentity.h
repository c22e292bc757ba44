#pragma once

#include <QJsonObject>
#include <QString>

// How the service recognises this computer: five hardware and system values,
// each hashed on its own, and one id derived from the hashes. Raw values never
// leave the machine. Computed once per process on first use, thread-safely;
// a hardware change shows after a restart.
namespace DeviceIdentity {

// 64 lower-case hex digits, or empty when no component survived.
QString deviceId();
// Component name ("smbios", "board", "disk", "cpu", "machine") to its hash; a copy.
QJsonObject deviceComponents();

// ---- The steps of the computation, open to tests ----

// The raw values as read; an empty text is one that could not be read.
struct HardwareValues {
    QString smbios;
    QString board;
    QString disk;
    QString cpu;
    QString machine;
};

// Firmware fill-ins ("To Be Filled By O.E.M.", all-zero UUIDs, "123456789"...)
// that many machines share, so they say nothing about this one.
bool isPlaceholderHardwareValue(const QString& value);
// 64 lower-case hex digits over the value trimmed and lower-cased.
QString hashDeviceComponent(const QString& name, const QString& value);
// Every value that is not a placeholder, hashed under its name.
QJsonObject buildDeviceComponents(const HardwareValues& values);
// Depends only on the names and hashes present, not on their order; empty when there are none.
QString deviceIdFromComponents(const QJsonObject& components);

} // namespace DeviceIdentity
