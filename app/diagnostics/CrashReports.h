#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class ApiClient;
struct ApiResponse;

// The crash handler's dumps: at most the ten newest are kept; the settings
// page shows how many there are and when the last crash happened, opens the
// folder, deletes them, and uploads them one by one, each deleted once the
// service has accepted it. Only plain files named *.dmp count, never links.
// GUI thread only.
class CrashReports : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(QString lastCrash READ lastCrash NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)

public:
    static constexpr int KeptDumps = 10;
    static constexpr qint64 MaxDumpBytes = 8 * 1024 * 1024;

    // The crash handler's folder.
    explicit CrashReports(ApiClient* api, QObject* parent = nullptr);
    // Any folder; empty means none.
    CrashReports(ApiClient* api, const QString& crashFolder, QObject* parent = nullptr);

    // The header value for a dump's name: printable ASCII kept, "_" for the
    // rest, so a name cannot end the header line or add another.
    static QByteArray headerFileName(const QString& fileName);

    int count() const { return m_count; }
    QString folder() const;
    QString lastCrash() const { return m_lastCrash; }
    bool uploading() const { return m_uploading; }
    QString status() const { return m_status; }

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void openFolder();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void upload();

signals:
    void changed();
    void uploadingChanged();
    void statusChanged();

private:
    QStringList dumpFiles() const;
    void uploadNext();
    void onUploaded(const QString& path, const ApiResponse& response);
    void setUploading(bool uploading);
    void setStatus(const QString& status);

    ApiClient* m_api = nullptr;
    QString m_folder;
    int m_count = 0;
    int m_sent = 0;
    QString m_lastCrash;
    QString m_status;
    QStringList m_queue;
    bool m_uploading = false;
};
