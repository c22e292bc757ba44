#pragma once

#include <QCoreApplication>
#include <QString>

struct RouteLegs;
struct RouteSelection;
struct RoutesFacts;

// The connection path's words: what each unmeasured leg says instead of a
// figure, the relay and game-server nodes, the one line of news about the
// path and how many routes are in use.
class ConnectionPath {
    Q_DECLARE_TR_FUNCTIONS(ConnectionPath)

public:
    // How a line of news reads: good news, a warning, or plain information.
    enum class Tone { Quiet, Good, Warning };

    QString relayLegPending;
    QString gameLegPending;
    QString relayName;
    QString relaySublabel;
    QString relayFlag;
    QString serverSublabel;
    QString news;
    Tone newsTone = Tone::Quiet;
    QString routesInUse;

    static ConnectionPath from(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs);
    // "good", "warning" or "quiet".
    static QString toneWord(Tone tone);

    friend bool operator==(const ConnectionPath&, const ConnectionPath&) = default;

private:
    void setLegTexts(const RoutesFacts& facts);
    void setNodes(const RoutesFacts& facts, const RouteSelection& selection, const RouteLegs& legs);
    void setNews(const RoutesFacts& facts, const RouteSelection& selection);
    void setRoutesInUse(const RoutesFacts& facts, const RouteSelection& selection);
};
