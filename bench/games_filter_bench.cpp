// Keystroke to result in the games page's view: one change of the search
// text re-scores every catalogue row, keeps the first page of matches and the
// view hands the grid its rows. The shipped catalogue file (argument 0) and
// catalogues of 4000 and 40000 made-up rows.
// Google Benchmark; `ctest -L bench -R games_filter`.
#include "CatalogueFixture.h"
#include "common/SystemAppClock.h"
#include "games/GameFilter.h"
#include "games/GameModel.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// The benchmark argument that stands for the catalogue file the program ships.
constexpr int ShippedCatalogue = 0;

struct Catalogue {
    SystemAppClock clock;
    std::unique_ptr<GameModel> games;
    std::unique_ptr<GameFilter> filter;
};

CatalogueFixture& files()
{
    static CatalogueFixture fixture;
    return fixture;
}

Catalogue& catalogue(int rows)
{
    static std::map<int, Catalogue> catalogues;
    Catalogue& entry = catalogues[rows];
    if (!entry.games) {
        entry.games = std::make_unique<GameModel>(nullptr, entry.clock);
        if (rows != ShippedCatalogue)
            entry.games->setCatalogueFile(files().write(CatalogueFixture::syntheticRows(rows)));
        entry.games->reload();
        entry.filter = std::make_unique<GameFilter>(entry.games.get());
    }
    return entry;
}

// Every prefix of what a player types, as the search box sends it.
QStringList keystrokes(const QStringList& queries)
{
    QStringList texts;
    for (const QString& query : queries) {
        for (qsizetype length = 1; length <= query.size(); ++length)
            texts << query.left(length);
    }
    return texts;
}

// What the grid reads once the view settles.
int readShownRows(const GameFilter& filter)
{
    int characters = 0;
    for (int row = 0; row < filter.rowCount(); ++row)
        characters += static_cast<int>(filter.index(row, 0).data(GameModel::NameRole).toString().size());
    return characters + filter.total();
}

void runKeystrokes(benchmark::State& state, const QStringList& texts)
{
    Catalogue& shown = catalogue(static_cast<int>(state.range(0)));
    GameFilter& filter = *shown.filter;
    filter.setSearch(QString());
    qsizetype next = 0;
    for (auto _ : state) {
        filter.setSearch(texts.at(next));
        benchmark::DoNotOptimize(readShownRows(filter));
        next = (next + 1) % texts.size();
    }
    state.counters["rows"] = static_cast<double>(shown.games->count());
    if (state.range(0) == ShippedCatalogue)
        state.SetLabel("shipped catalogue");
}

void typing(benchmark::State& state)
{
    static const QStringList texts = keystrokes({QStringLiteral("iron legion"), QStringLiteral("the frozen"),
                                                 QStringLiteral("ff14"), QStringLiteral("cs2"),
                                                 QStringLiteral("quantum drift xiv"), QStringLiteral("zzz")});
    runKeystrokes(state, texts);
}

// The widest change: a single letter, where nearly every row matches
// somewhere and each row runs through every rule.
void oneLetter(benchmark::State& state)
{
    runKeystrokes(state, {QStringLiteral("e"), QStringLiteral("a")});
}

// Clearing the box: every row matches with the best score.
void clearAndRetype(benchmark::State& state)
{
    runKeystrokes(state, {QString(), QStringLiteral("r")});
}

// The catalogue made again, as at a start and at each sign-in: the file's rows
// (read once a run) with the featured games, each name held against the game
// profiles and given its search keys.
void assembleCatalogue(benchmark::State& state)
{
    static std::map<int, QString> written;
    const int rows = static_cast<int>(state.range(0));
    if (rows != ShippedCatalogue && !written.count(rows))
        written[rows] = files().write(CatalogueFixture::syntheticRows(rows));
    const SystemAppClock clock;
    for (auto _ : state) {
        GameModel games(nullptr, clock);
        if (rows != ShippedCatalogue)
            games.setCatalogueFile(written[rows]);
        games.reload();
        benchmark::DoNotOptimize(games.count());
    }
    if (rows == ShippedCatalogue)
        state.SetLabel("shipped catalogue");
}

} // namespace

BENCHMARK(assembleCatalogue)->Arg(ShippedCatalogue)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(typing)->Arg(ShippedCatalogue)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(oneLetter)->Arg(ShippedCatalogue)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(clearAndRetype)->Arg(ShippedCatalogue)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The catalogue reads its usage from the settings: keep them out of the real home.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
