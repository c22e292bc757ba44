#include "settings/Theme.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

// Qt tells apart a family that two foundries ship (a font in two formats, as
// the URW base fonts come) by naming the foundry after it: "Nimbus Mono PS
// [urw]". A substitution must name the family alone, or it matches nothing.
QString withoutFoundry(const QString& family)
{
    const qsizetype bracket = family.lastIndexOf(QLatin1String(" ["));
    return bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
}

// The family that draws `wish`, by a name a substitution can use, when it is
// of the wanted pitch under that name; empty otherwise.
QString familyOfPitch(const QFont& wish, bool fixedPitch)
{
    const QString family = withoutFoundry(QFontInfo(wish).family());
    if (family.isEmpty())
        return {};
    const QFontInfo drawn{QFont(family)};
    const bool ownName = withoutFoundry(drawn.family()) == family;
    return ownName && drawn.fixedPitch() == fixedPitch ? family : QString();
}

// An installed family of the wanted pitch for one use: the desktop's own font
// for it, else what fontconfig matches for the generic name and style hint,
// else the first installed family of that pitch that writes Latin and is
// drawn under its own name (Qt's names for generic families are not). Each
// answer is checked, because a generic name is only as good as the machine's
// font configuration: without aliases for it, or with another package's
// aliases first, "monospace" can come back as a proportional family.
// Empty when nothing installed has that pitch.
QString installedFamily(QFontDatabase::SystemFont use, const QString& generic, QFont::StyleHint hint, bool fixedPitch)
{
    QFont hinted(generic);
    hinted.setStyleHint(hint);
    for (const QFont& wish : {QFontDatabase::systemFont(use), hinted}) {
        const QString family = familyOfPitch(wish, fixedPitch);
        if (!family.isEmpty())
            return family;
    }
    for (const QString& listed : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isPrivateFamily(listed))
            continue;
        const QString family = familyOfPitch(QFont(withoutFoundry(listed)), fixedPitch);
        if (family == withoutFoundry(listed))
            return family;
    }
    return {};
}

void substitute(const QString& family, const QString& installed)
{
    if (!installed.isEmpty())
        QFont::insertSubstitutions(family, {installed});
}

} // namespace

Theme::Theme(QObject* parent)
    : QObject(parent)
{
}

void Theme::installFontFallbacks()
{
    const QString sans =
        installedFamily(QFontDatabase::GeneralFont, QStringLiteral("sans-serif"), QFont::SansSerif, false);
    const QString mono =
        installedFamily(QFontDatabase::FixedFont, QStringLiteral("monospace"), QFont::TypeWriter, true);
    substitute(QStringLiteral("Segoe UI"), sans);
    substitute(QStringLiteral("Bahnschrift"), sans);
    substitute(QStringLiteral("Cascadia Mono"), mono);
}
