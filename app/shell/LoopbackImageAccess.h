#pragma once

#include <QNetworkAccessManager>
#include <QUrl>

// The QML engine's network access for a run that must not leave this machine
// (the test harness sets QUORVEL_LOOPBACK_ONLY): addresses on loopback are
// fetched as usual, and any other is answered with a local stand-in image, so
// the window still draws its covers and no request goes out.
class LoopbackImageAccess : public QNetworkAccessManager {
    Q_OBJECT

public:
    static constexpr char EnvironmentVariable[] = "QUORVEL_LOOPBACK_ONLY";

    explicit LoopbackImageAccess(QUrl standIn, QObject* parent = nullptr);

    static bool isWanted();
    static bool staysOnThisMachine(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
        QIODevice* outgoingData) override;

private:
    const QUrl m_standIn;
};
