#include "gameserver/GameRegions.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

struct RegionRow {
    const char* key;
    const char* label;
    const char* pingEndpoint;
};

// Each endpoint is a cloud provider's regional object-storage API host, which
// resolves to servers inside that provider's data centres of the named region
// and answers HTTPS on 443 for anyone. Regional API hosts are chosen over
// global names because a global name is served from whatever edge is nearest
// to the player, which would measure the player, not the region.
//   Oracle Cloud (objectstorage.<region>.oraclecloud.com) where it has a region
//   in or next to the city; Mexico City is served from its Querétaro region,
//   Virginia from Ashburn.
//   Akamai Cloud (<cluster>.linodeobjects.com) for Miami, Los Angeles and
//   Seattle, where Oracle has none.
//   IBM Cloud (s3.us-south...) for Dallas.
constexpr RegionRow RegionRows[] = {
    {"sao", QT_TRANSLATE_NOOP("GameRegions", "Brasil · São Paulo"),
     "objectstorage.sa-saopaulo-1.oraclecloud.com"},
    {"scl", QT_TRANSLATE_NOOP("GameRegions", "Chile · Santiago"),
     "objectstorage.sa-santiago-1.oraclecloud.com"},
    {"mex", QT_TRANSLATE_NOOP("GameRegions", "México · Cidade do México"),
     "objectstorage.mx-queretaro-1.oraclecloud.com"},
    {"mia", QT_TRANSLATE_NOOP("GameRegions", "EUA · Miami"), "us-mia-1.linodeobjects.com"},
    {"iad", QT_TRANSLATE_NOOP("GameRegions", "EUA Leste · Virgínia"),
     "objectstorage.us-ashburn-1.oraclecloud.com"},
    {"chi", QT_TRANSLATE_NOOP("GameRegions", "EUA Central · Chicago"),
     "objectstorage.us-chicago-1.oraclecloud.com"},
    {"dal", QT_TRANSLATE_NOOP("GameRegions", "EUA Central · Dallas"),
     "s3.us-south.cloud-object-storage.appdomain.cloud"},
    {"lax", QT_TRANSLATE_NOOP("GameRegions", "EUA Oeste · Los Angeles"), "us-lax-1.linodeobjects.com"},
    {"sea", QT_TRANSLATE_NOOP("GameRegions", "EUA Oeste · Seattle"), "us-sea-1.linodeobjects.com"},
    {"lon", QT_TRANSLATE_NOOP("GameRegions", "Europa · Londres"),
     "objectstorage.uk-london-1.oraclecloud.com"},
    {"par", QT_TRANSLATE_NOOP("GameRegions", "Europa · Paris"),
     "objectstorage.eu-paris-1.oraclecloud.com"},
    {"fra", QT_TRANSLATE_NOOP("GameRegions", "Europa · Frankfurt"),
     "objectstorage.eu-frankfurt-1.oraclecloud.com"},
    {"ams", QT_TRANSLATE_NOOP("GameRegions", "Europa · Amsterdã"),
     "objectstorage.eu-amsterdam-1.oraclecloud.com"},
    {"mad", QT_TRANSLATE_NOOP("GameRegions", "Europa · Madri"),
     "objectstorage.eu-madrid-1.oraclecloud.com"},
    {"tyo", QT_TRANSLATE_NOOP("GameRegions", "Ásia · Tóquio"),
     "objectstorage.ap-tokyo-1.oraclecloud.com"},
    {"sel", QT_TRANSLATE_NOOP("GameRegions", "Ásia · Seul"),
     "objectstorage.ap-seoul-1.oraclecloud.com"},
    {"sgp", QT_TRANSLATE_NOOP("GameRegions", "Ásia · Singapura"),
     "objectstorage.ap-singapore-1.oraclecloud.com"},
    {"syd", QT_TRANSLATE_NOOP("GameRegions", "Oceania · Sydney"),
     "objectstorage.ap-sydney-1.oraclecloud.com"},
};

struct KeywordRow {
    const char* text; // already in normalised form
    const char* key;
};

// Cities whose own region lies elsewhere, or whose name no label carries.
constexpr KeywordRow CityAliases[] = {
    {"nova york", "iad"}, {"new york", "iad"}, {"nova iorque", "iad"}, {"toronto", "iad"},
    {"buenos aires", "scl"}, {"lima", "scl"}, {"bogota", "mia"},
};

// Country codes and names; other countries have no region of their own.
constexpr KeywordRow CountryKeywords[] = {
    {"br", "sao"}, {"brasil", "sao"}, {"brazil", "sao"},
    {"cl", "scl"}, {"chile", "scl"}, {"ar", "scl"}, {"argentina", "scl"},
    {"mx", "mex"}, {"mexico", "mex"},
    {"us", "iad"}, {"usa", "iad"}, {"eua", "iad"}, {"estados unidos", "iad"}, {"united states", "iad"},
    {"gb", "lon"}, {"uk", "lon"},
    {"fr", "par"}, {"de", "fra"}, {"nl", "ams"}, {"es", "mad"},
    {"jp", "tyo"}, {"kr", "sel"}, {"sg", "sgp"}, {"au", "syd"},
};

constexpr QChar LabelSeparator(0x00B7); // the middle dot between area and city

template <std::size_t N>
QHash<QString, QString> keywordTable(const KeywordRow (&rows)[N])
{
    QHash<QString, QString> table;
    table.reserve(qsizetype(N));
    for (const KeywordRow& row : rows)
        table.insert(QString::fromUtf8(row.text), QString::fromUtf8(row.key));
    return table;
}

// Function statics: built on first use, thread-safely, then only read.
const QHash<QString, QString>& cityAliases()
{
    static const QHash<QString, QString> table = keywordTable(CityAliases);
    return table;
}

const QHash<QString, QString>& countryKeywords()
{
    static const QHash<QString, QString> table = keywordTable(CountryKeywords);
    return table;
}

// The code point at i, stepping i past it; a lone surrogate stays itself.
char32_t nextCodePoint(const QString& text, qsizetype& i)
{
    const QChar c = text.at(i++);
    if (c.isHighSurrogate() && i < text.size() && text.at(i).isLowSurrogate())
        return QChar::surrogateToUcs4(c, text.at(i++));
    return c.unicode();
}

QString cityOfLabel(const QString& label)
{
    return label.mid(label.lastIndexOf(LabelSeparator) + 1);
}

// `city` is already normalised and not empty.
QString keyForCity(const QList<GameRegion>& regions, const QString& city)
{
    for (const GameRegion& region : regions) {
        if (normalizeRegionText(cityOfLabel(region.label)) == city)
            return region.key;
    }
    return cityAliases().value(city);
}

bool holdsKey(const QList<GameRegion>& regions, const QString& key)
{
    return std::any_of(regions.cbegin(), regions.cend(),
                       [&key](const GameRegion& region) { return region.key == key; });
}

} // namespace

const QList<GameRegion>& gameRegions()
{
    static const QList<GameRegion> table = [] {
        QList<GameRegion> regions;
        regions.reserve(qsizetype(std::size(RegionRows)));
        for (const RegionRow& row : RegionRows) {
            regions.append({QString::fromUtf8(row.key), QString::fromUtf8(row.label),
                            QString::fromUtf8(row.pingEndpoint), 443});
        }
        return regions;
    }();
    return table;
}

QString gameRegionLabel(const GameRegion& region)
{
    return QCoreApplication::translate("GameRegions", region.label.toUtf8().constData());
}

QString normalizeRegionText(const QString& text)
{
    // Decomposing splits an accented letter into its base and a combining
    // mark, so dropping the marks keeps the base letter ("ã" -> "a").
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString unmarked;
    unmarked.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size();) {
        const char32_t c = nextCodePoint(decomposed, i);
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            unmarked.append(QStringView(QChar::fromUcs4(c)));
    }
    return unmarked.toLower().simplified();
}

QString regionKeyFor(const QList<GameRegion>& regions, const QString& city, const QString& country)
{
    const QString normalizedCity = normalizeRegionText(city);
    QString key;
    if (!normalizedCity.isEmpty())
        key = keyForCity(regions, normalizedCity);
    if (key.isEmpty())
        key = countryKeywords().value(normalizeRegionText(country));
    if (key.isEmpty() || !holdsKey(regions, key))
        return {};
    return key;
}
