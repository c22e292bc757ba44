#pragma once

// How a fuzz input changes a text the harness made itself (a body it signed,
// a signature it encoded): the input is <subject> NUL <edit>, the edit being
// two bytes of offset (big-endian, wrapped to the text's length), one byte of
// how many bytes to remove there, then the bytes to put in their place. An
// input without NUL leaves the text as it was made.
#include <QByteArray>

#include <algorithm>

class FuzzEdit {
public:
    static FuzzEdit of(const QByteArray& input)
    {
        FuzzEdit edit;
        const qsizetype split = input.indexOf('\0');
        if (split < 0) {
            edit.m_subject = input;
            return edit;
        }
        edit.m_subject = input.left(split);
        const QByteArray script = input.mid(split + 1);
        edit.m_present = true;
        if (script.size() >= 2)
            edit.m_offset = qsizetype(static_cast<unsigned char>(script[0])) << 8
                | static_cast<unsigned char>(script[1]);
        if (script.size() >= 3)
            edit.m_removed = static_cast<unsigned char>(script[2]);
        edit.m_inserted = script.mid(3);
        return edit;
    }

    // The part before the NUL: what the harness makes its text from.
    const QByteArray& subject() const { return m_subject; }

    QByteArray applyTo(const QByteArray& text) const
    {
        if (!m_present)
            return text;
        const qsizetype at = m_offset % (text.size() + 1);
        const qsizetype removed = std::min(m_removed, text.size() - at);
        return text.left(at) + m_inserted + text.mid(at + removed);
    }

private:
    QByteArray m_subject;
    bool m_present = false;
    qsizetype m_offset = 0;
    qsizetype m_removed = 0;
    QByteArray m_inserted;
};
