#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class ApiClient;
struct ApiResponse;

// The user's problem reports: sends one with the category, the description,
// the program's version, a line on the system, a diagnostic snapshot and, when
// the user agrees, a JPEG of the window and the list of running programs; and
// lists the reports the user has sent before.
//
//   idle --send (description long enough)--> busy [gathering programs] --posted--> idle
//
// While busy a second send does nothing. A failed send keeps the screenshot
// so the user can try again; a failed list fetch keeps the list. A sign-out
// empties the list at once and drops fetches still under way, so the next
// account never sees the previous one's reports.
//
// GUI thread only; the list of programs is gathered on the global thread pool.
class BugReporter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasScreenshot READ hasScreenshot NOTIFY changed)
    Q_PROPERTY(QVariantList myReports READ myReports NOTIFY myReportsChanged)
    Q_PROPERTY(bool loadingMine READ loadingMine NOTIFY myReportsChanged)

public:
    using SnapshotProvider = std::function<QJsonObject()>;
    using ProcessCollector = std::function<QJsonArray()>;

    static constexpr int MaxScreenshotWidth = 1600;
    static constexpr int ScreenshotQuality = 82;
    static constexpr qsizetype MaxScreenshotBytes = 2400000;
    static constexpr qsizetype MinDescription = 10;
    static constexpr qsizetype MaxDescription = 4000;
    static constexpr qsizetype MaxGameName = 120;

    explicit BugReporter(ApiClient* api, QObject* parent = nullptr);

    // The diagnostic snapshot of each report; none gives an empty object.
    void setSnapshotProvider(SnapshotProvider provider) { m_snapshotProvider = std::move(provider); }
    // What gathers the programs, on a pool thread; collectProcesses by
    // default and for an empty one.
    void setProcessCollector(ProcessCollector collector);

    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool hasScreenshot() const { return !m_screenshot.isNull(); }
    QVariantList myReports() const { return m_myReports; }
    bool loadingMine() const { return m_loadingMine; }

    // Scaled to MaxScreenshotWidth when wider.
    Q_INVOKABLE void setScreenshot(const QVariant& image);
    Q_INVOKABLE void clearScreenshot();
    Q_INVOKABLE void send(const QString& category, const QString& description, const QString& gameName,
                          bool includeProcesses, bool includeScreenshot);
    Q_INVOKABLE void loadMine();
    Q_INVOKABLE void clearError();

    // The account signed out: its reports go from the list at once.
    void forgetAccount();

signals:
    void changed();
    void myReportsChanged();
    void sent(int id);

private:
    QJsonObject diagnostics() const;
    QJsonObject screenshotPart() const;
    void post(const QJsonObject& report);
    void onPosted(const ApiResponse& response);
    void onMineLoaded(quint64 account, const ApiResponse& response);
    void setError(const QString& error);

    ApiClient* m_api = nullptr;
    SnapshotProvider m_snapshotProvider;
    ProcessCollector m_processCollector;
    QImage m_screenshot;
    QVariantList m_myReports;
    QString m_error;
    bool m_busy = false;
    bool m_loadingMine = false;
    // Counts sign-outs: a list fetched for an earlier account is dropped.
    quint64 m_account = 0;
};
