#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class AppConfig;
class RouteModel;

// Which relay route is selected: the best by the current measurements, or one
// the user fixed by hand. The global choice lives in AppConfig; each game may
// carry its own in the settings ("routeChoice/perGame", game key to
// "manual|<id>"; a game on automatic has no entry). With no game selected the
// global choice applies, else that game's own (automatic unless fixed).
//
// A fixed route that left the relay list does not block the selection: the
// best relay stands in while the fixed id stays stored. GUI thread only.
class RouteChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY changed)
    Q_PROPERTY(int selectedId READ selectedId NOTIFY changed)
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)

public:
    RouteChoice(RouteModel* routes, AppConfig* config, QObject* parent = nullptr);
    ~RouteChoice() override;

    Q_INVOKABLE void choose(int routeId);

    bool automatic() const;
    void setAutomatic(bool on);
    int selectedId() const { return m_selectedId; }
    int selectedRow() const;

    // Whose choice applies: the game's name as the connection names it; empty
    // for none.
    void setGame(const QString& name);
    // The route to use now, computed from the current measurements.
    std::int32_t currentRouteId() const;

    // Trimmed, inner blanks collapsed, lower-cased.
    static QString gameKey(const QString& name);

Q_SIGNALS:
    void changed();

private:
    int manualId() const;
    void store(bool isAutomatic, int routeId);
    void storeForGame(bool isAutomatic, int routeId);
    void recompute(bool forced);
    bool isListed(int routeId) const;

    RouteModel* m_routes = nullptr;
    AppConfig* m_config = nullptr;
    int m_selectedId = -1;
    bool m_lastAutomatic = true;
    QString m_game;
    bool m_gameAutomatic = true;
    int m_gameManualId = -1;
};
