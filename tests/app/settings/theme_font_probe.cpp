// Installs the theme's font fallbacks under whatever font configuration the
// environment gives (FONTCONFIG_FILE) and says what each of the theme's three
// families is drawn with: "<property> <family>|<1 fixed-pitch, 0 not>" per line.
// Fontconfig reads its configuration once per process, so each configuration
// needs a process of its own.
#include "settings/Theme.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    Theme::installFontFallbacks();
    const Theme theme;
    QTextStream out(stdout);
    for (const char* property : {"fontSans", "fontDisplay", "fontMono"}) {
        const QFontInfo drawn{QFont(theme.property(property).toString())};
        out << property << ' ' << drawn.family() << '|' << (drawn.fixedPitch() ? 1 : 0) << '\n';
    }
    return 0;
}
