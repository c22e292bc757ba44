#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// Splits a directly started sluicer's output, which arrives in chunks of any
// size, into lines. A line may end in a later chunk; a line longer than
// MaxLineBytes is dropped whole, and no more than that is ever held.
class HelperOutputLines {
public:
    static constexpr qsizetype MaxLineBytes = 64 * 1024;

    // The lines this chunk completed, decoded as UTF-8 and trimmed.
    QStringList take(QByteArrayView chunk);
    void clear();

private:
    QByteArray m_partial;
    bool m_dropping = false;
};
