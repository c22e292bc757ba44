#pragma once

#include <QStringView>

#include <optional>

// The value of a text of ASCII digits only (leading zeros allowed, no sign,
// no blanks) when it is at most highest; nothing otherwise, without ever
// overflowing on a long text.
std::optional<int> decimalUpTo(QStringView digits, int highest);
