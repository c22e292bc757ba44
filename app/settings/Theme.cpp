#include "settings/Theme.h"

#include <QFont>
#include <QFontInfo>
#include <QStringList>

namespace {

// The installed family that fontconfig picks for a generic name. Qt matches
// substitutes only against real families, not against generic names.
QString installedFamilyFor(const QString& generic)
{
    return QFontInfo(QFont(generic)).family();
}

} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent)
{
}

void Theme::installFontFallbacks()
{
    const QString sans = installedFamilyFor(QStringLiteral("sans-serif"));
    const QString mono = installedFamilyFor(QStringLiteral("monospace"));
    QFont::insertSubstitutions(QStringLiteral("Segoe UI"), {sans});
    QFont::insertSubstitutions(QStringLiteral("Bahnschrift"), {sans});
    QFont::insertSubstitutions(QStringLiteral("Cascadia Mono"), {mono});
}
