#pragma once

#include "routesview/PingComparison.h"
#include "routesview/RoutesFacts.h"

#include <QObject>
#include <QString>

class QEvent;

// One placed comparison of the game's ping without the route and through it
// (PingComparison), made by the component that shows it, one per placement:
// each takes the estimate its page hands in and keeps a baseline of its own.
// The component binds the session's and the game link's figures to the
// inputs, named as RoutesFacts names them; the baseline follows each
// measurement of the link (linkMeasured) and is forgotten when the selected
// game changes (forgetBaseline).
//
// The note is translated as it is decided, so a translation installed or
// removed decides it again. GUI thread only.
class PingComparer : public QObject {
    Q_OBJECT
    // The chosen route's estimate to the game, in ms; -1 for none.
    Q_PROPERTY(int estimateMs READ estimateMs WRITE setEstimateMs NOTIFY inputsChanged)
    // the route session
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY inputsChanged)
    Q_PROPERTY(bool routeOnSelectedGame READ routeOnSelectedGame WRITE setRouteOnSelectedGame NOTIFY inputsChanged)
    Q_PROPERTY(QString gameName READ gameName WRITE setGameName NOTIFY inputsChanged)
    Q_PROPERTY(QString sessionGame READ sessionGame WRITE setSessionGame NOTIFY inputsChanged)
    Q_PROPERTY(bool gameRunning READ gameRunning WRITE setGameRunning NOTIFY inputsChanged)
    Q_PROPERTY(int pingMs READ pingMs WRITE setPingMs NOTIFY inputsChanged)
    // the game's link
    Q_PROPERTY(QString linkGame READ linkGame WRITE setLinkGame NOTIFY inputsChanged)
    Q_PROPERTY(QString linkMainServer READ linkMainServer WRITE setLinkMainServer NOTIFY inputsChanged)
    Q_PROPERTY(int linkDirectMs READ linkDirectMs WRITE setLinkDirectMs NOTIFY inputsChanged)
    Q_PROPERTY(bool linkViaRoute READ linkViaRoute WRITE setLinkViaRoute NOTIFY inputsChanged)
    Q_PROPERTY(int linkGameMs READ linkGameMs WRITE setLinkGameMs NOTIFY inputsChanged)
    Q_PROPERTY(QString linkSource READ linkSource WRITE setLinkSource NOTIFY inputsChanged)
    Q_PROPERTY(bool linkRemembered READ linkRemembered WRITE setLinkRemembered NOTIFY inputsChanged)
    // The baseline: the last direct ping measured while no route was on, -1
    // for none, and the address of the server it was measured to.
    Q_PROPERTY(int baselineMs READ baselineMs WRITE setBaselineMs NOTIFY changed)
    Q_PROPERTY(QString baselineIp READ baselineIp WRITE setBaselineIp NOTIFY changed)
    // the comparison, as PingComparison decides it
    Q_PROPERTY(bool here READ here NOTIFY changed)
    Q_PROPERTY(bool elsewhere READ elsewhere NOTIFY changed)
    Q_PROPERTY(bool mine READ mine NOTIFY changed)
    Q_PROPERTY(QString serverIp READ serverIp NOTIFY changed)
    Q_PROPERTY(int directMs READ directMs NOTIFY changed)
    Q_PROPERTY(bool liveRoute READ liveRoute NOTIFY changed)
    Q_PROPERTY(bool measuredInGame READ measuredInGame NOTIFY changed)
    Q_PROPERTY(bool roughRoute READ roughRoute NOTIFY changed)
    Q_PROPERTY(bool rememberedRoute READ rememberedRoute NOTIFY changed)
    Q_PROPERTY(int routeMs READ routeMs NOTIFY changed)
    Q_PROPERTY(bool routeEstimated READ routeEstimated NOTIFY changed)
    Q_PROPERTY(bool hasGain READ hasGain NOTIFY changed)
    Q_PROPERTY(int gain READ gain NOTIFY changed)
    Q_PROPERTY(int tolerance READ tolerance NOTIFY changed)
    Q_PROPERTY(bool even READ even NOTIFY changed)
    // "gain", "loss", "even", or empty while there is no difference to show.
    Q_PROPERTY(QString difference READ difference NOTIFY changed)
    Q_PROPERTY(int differenceMs READ differenceMs NOTIFY changed)
    // Empty: no note.
    Q_PROPERTY(QString note READ note NOTIFY changed)

public:
    explicit PingComparer(QObject* parent = nullptr);

    int estimateMs() const { return m_estimateMs; }
    void setEstimateMs(int ms) { assign(m_estimateMs, ms); }
    bool connected() const { return m_facts.connected; }
    void setConnected(bool on) { assign(m_facts.connected, on); }
    bool routeOnSelectedGame() const { return m_facts.routeOnSelectedGame; }
    void setRouteOnSelectedGame(bool on) { assign(m_facts.routeOnSelectedGame, on); }
    QString gameName() const { return m_facts.gameName; }
    void setGameName(const QString& name) { assign(m_facts.gameName, name); }
    QString sessionGame() const { return m_facts.sessionGame; }
    void setSessionGame(const QString& name) { assign(m_facts.sessionGame, name); }
    bool gameRunning() const { return m_facts.gameRunning; }
    void setGameRunning(bool running) { assign(m_facts.gameRunning, running); }
    int pingMs() const { return m_facts.pingMs; }
    void setPingMs(int ms) { assign(m_facts.pingMs, ms); }
    QString linkGame() const { return m_facts.linkGame; }
    void setLinkGame(const QString& name) { assign(m_facts.linkGame, name); }
    QString linkMainServer() const { return m_facts.linkMainServer; }
    void setLinkMainServer(const QString& address) { assign(m_facts.linkMainServer, address); }
    int linkDirectMs() const { return m_facts.linkDirectMs; }
    void setLinkDirectMs(int ms) { assign(m_facts.linkDirectMs, ms); }
    bool linkViaRoute() const { return m_facts.linkViaRoute; }
    void setLinkViaRoute(bool via) { assign(m_facts.linkViaRoute, via); }
    int linkGameMs() const { return m_facts.linkGameMs; }
    void setLinkGameMs(int ms) { assign(m_facts.linkGameMs, ms); }
    QString linkSource() const { return m_facts.linkSource; }
    void setLinkSource(const QString& source) { assign(m_facts.linkSource, source); }
    bool linkRemembered() const { return m_facts.linkRemembered; }
    void setLinkRemembered(bool remembered) { assign(m_facts.linkRemembered, remembered); }

    int baselineMs() const { return m_baseline.ms; }
    void setBaselineMs(int ms);
    QString baselineIp() const { return m_baseline.ip; }
    void setBaselineIp(const QString& ip);

    bool here() const { return m_shown.here; }
    bool elsewhere() const { return m_shown.elsewhere; }
    bool mine() const { return m_shown.mine; }
    QString serverIp() const { return m_shown.serverIp; }
    int directMs() const { return m_shown.directMs; }
    bool liveRoute() const { return m_shown.liveRoute; }
    bool measuredInGame() const { return m_shown.measuredInGame; }
    bool roughRoute() const { return m_shown.roughRoute; }
    bool rememberedRoute() const { return m_shown.rememberedRoute; }
    int routeMs() const { return m_shown.routeMs; }
    bool routeEstimated() const { return m_shown.routeEstimated; }
    bool hasGain() const { return m_shown.hasGain; }
    int gain() const { return m_shown.gain; }
    int tolerance() const { return m_shown.tolerance; }
    bool even() const { return m_shown.difference == PingComparison::Difference::Even; }
    QString difference() const { return PingComparison::differenceWord(m_shown.difference); }
    int differenceMs() const { return m_shown.differenceMs; }
    QString note() const { return m_shown.note; }

    // The link measured again. directMs is its new direct ping, handed in
    // because the binding of linkDirectMs follows the same signal and may
    // not have run yet.
    Q_INVOKABLE void linkMeasured(int directMs);
    // The selected game changed: no ping measured before belongs to it.
    Q_INVOKABLE void forgetBaseline();

Q_SIGNALS:
    void inputsChanged();
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename Value>
    void assign(Value& input, const Value& value)
    {
        if (input == value)
            return;
        input = value;
        emit inputsChanged();
        decide(false);
    }
    void setBaseline(const PingComparison::Baseline& baseline);
    // baselineMoved: signal even when the comparison shows the same.
    void decide(bool baselineMoved);

    RoutesFacts m_facts;
    int m_estimateMs = -1;
    PingComparison::Baseline m_baseline;
    PingComparison m_shown;
};
