#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// Lower-case hex text of bytes, high nibble first: "0123456789abcdef".
QString toHexLower(QByteArrayView bytes);

// The same digits appended to a buffer the caller owns, for writers that must
// not leave a copy of key material in a temporary. The caller reserves room
// first when it means to wipe the buffer afterwards, so that no reallocation
// strands the earlier bytes.
void appendHexLower(QByteArray& out, QByteArrayView bytes);

// The bytes of a hex text of exactly 2 x byteCount digits (either case);
// nothing for another length or any other character.
std::optional<QByteArray> bytesFromHex(QStringView text, qsizetype byteCount);
