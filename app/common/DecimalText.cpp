/*
 * Builds the value digit by digit and stops at the first one that passes the limit: "256" against
 * 255 fails at its last digit.
 */
#include "common/DecimalText.h"

std::optional<int> decimalUpTo(QStringView digits, int highest)
{
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > highest)
            return std::nullopt;
    }
    return value;
}
