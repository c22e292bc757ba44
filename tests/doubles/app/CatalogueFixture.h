#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <array>

// Catalogue files for the tests and the benchmark, in the shipped file's
// format: one JSON array of {"appid", "name", "cover", "hero"}. Each file gets
// a name of its own: the catalogue parses a path once per process.
class CatalogueFixture {
public:
    static QJsonObject row(int appId, const QString& name, const QString& hero = {})
    {
        return QJsonObject{
            {QStringLiteral("appid"), appId},
            {QStringLiteral("name"), name},
            {QStringLiteral("cover"), QStringLiteral("https://covers.example/%1/library_600x900.jpg").arg(appId)},
            {QStringLiteral("hero"), hero},
        };
    }

    // `count` distinct made-up titles of two to five words, some with a
    // numeral, a subtitle or a leading "The", as real catalogues have.
    static QJsonArray syntheticRows(int count)
    {
        static constexpr std::array<const char*, 40> first = {
            "Iron", "Silent", "Crimson", "Hollow", "Frozen", "Golden", "Shadow", "Broken", "Savage", "Lost",
            "Ancient", "Electric", "Wild", "Dark", "Endless", "Hidden", "Rogue", "Stellar", "Burning", "Last",
            "Brave", "Cursed", "Distant", "Eternal", "Fallen", "Grim", "Hyper", "Infinite", "Jagged", "Lunar",
            "Mystic", "Neon", "Outer", "Primal", "Quantum", "Radiant", "Sacred", "Twin", "Urban", "Vivid"};
        static constexpr std::array<const char*, 40> second = {
            "Legion", "Harbor", "Frontier", "Kingdom", "Protocol", "Odyssey", "Outpost", "Dynasty", "Horizon",
            "Citadel", "Arena", "Tactics", "Racers", "Hunters", "Knights", "Tides", "Engines", "Colony", "Empire",
            "Signal", "Garden", "Drift", "Expanse", "Forge", "Grove", "Hearts", "Isles", "Journey", "Keep", "Lands",
            "Machines", "Nomads", "Orbit", "Pilots", "Quest", "Realms", "Skies", "Trials", "Valley", "Wars"};
        static constexpr std::array<const char*, 25> third = {
            "", "2", "3", "II", "III", "IV", "Online", "Remastered", ": Origins", ": Reborn", "Deluxe Edition",
            "VR", "Tactics", "Arena", "Legends", "Chronicles", "Simulator", "Survival", "Rising", "Zero",
            "Definitive Edition", "XIV", "Classic", "Unleashed", "4"};
        QJsonArray rows;
        for (int i = 0; i < count; ++i) {
            const int a = i % 40;
            const int b = (i / 40) % 40;
            const int c = (i / 1600) % 25;
            const int variant = i / 40000;
            QString name = QStringLiteral("%1 %2").arg(QLatin1String(first[a]), QLatin1String(second[b]));
            if (*third[c])
                name += (third[c][0] == ':' ? QString() : QStringLiteral(" ")) + QLatin1String(third[c]);
            if (i % 7 == 0)
                name.prepend(QStringLiteral("The "));
            if (variant > 0)
                name += QStringLiteral(" %1").arg(variant + 1);
            rows.append(row(100000 + i, name, i % 3 ? QString() : QStringLiteral("https://heroes.example/%1.jpg").arg(i)));
        }
        return rows;
    }

    // Writes the bytes as a new file in the fixture's folder and returns its path.
    QString write(const QByteArray& bytes)
    {
        const QString path = m_folder.filePath(QStringLiteral("catalogue-%1.json").arg(++m_files));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

    QString write(const QJsonArray& rows) { return write(QJsonDocument(rows).toJson(QJsonDocument::Compact)); }

    // A path in the fixture's folder where no file is.
    QString missing() { return m_folder.filePath(QStringLiteral("missing-%1.json").arg(++m_files)); }

private:
    QTemporaryDir m_folder;
    int m_files = 0;
};
