/*
 * Turns bytes into lower-case hex and back. Both writers share the two digit helpers, so their
 * output agrees; the reader checks the length, then every digit, and only then decodes.
 */
#include "common/HexText.h"

namespace {

constexpr char LowerDigits[] = "0123456789abcdef";

char highDigit(char byte)
{
    // For 0xa5 the shift leaves 10, which picks 'a'; the mask keeps the index within the sixteen
    // digits.
    return LowerDigits[(static_cast<unsigned char>(byte) >> 4) & 0x0f];
}

char lowDigit(char byte)
{
    return LowerDigits[static_cast<unsigned char>(byte) & 0x0f];
}

int nibble(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    // Marks a character that is no hex digit; bytesFromHex tests for it before decoding.
    return -1;
}

} // namespace

QString toHexLower(QByteArrayView bytes)
{
    QString text(bytes.size() * 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        *out++ = QLatin1Char(highDigit(byte));
        *out++ = QLatin1Char(lowDigit(byte));
    }
    return text;
}

void appendHexLower(QByteArray& out, QByteArrayView bytes)
{
    for (const char byte : bytes) {
        out.append(highDigit(byte));
        out.append(lowDigit(byte));
    }
}

std::optional<QByteArray> bytesFromHex(QStringView text, qsizetype byteCount)
{
    // The exact length keeps the index 2 * i + 1 below inside the text. An empty text with a count
    // of 0 gives an empty array, not nothing.
    if (byteCount < 0 || text.size() != byteCount * 2)
        return std::nullopt;
    // Every digit is checked before any is decoded, so a refused key text
    // leaves no half-decoded copy behind.
    for (const QChar c : text) {
        if (nibble(c) < 0)
            return std::nullopt;
    }
    QByteArray bytes(byteCount, Qt::Uninitialized);
    for (qsizetype i = 0; i < byteCount; ++i)
        bytes[i] = static_cast<char>((nibble(text[2 * i]) << 4) | nibble(text[2 * i + 1]));
    return bytes;
}
