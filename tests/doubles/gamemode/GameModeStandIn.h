#pragma once

#include <QObject>
#include <QString>

// The game-mode daemon's D-Bus face as the boost uses it: every call is
// appended to a log file as "register <caller> <game>" or "unregister <caller>
// <game>", and a register is answered with the answer given (0 accepted, -1
// refused), as the daemon answers.
class GameModeStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.feralinteractive.GameMode")

public:
    GameModeStandIn(QString logPath, int registerAnswer, QObject* parent = nullptr);

    void note(const QString& line) const;

public slots:
    int RegisterGameByPID(int caller, int game);
    int UnregisterGameByPID(int caller, int game);

private:
    QString m_logPath;
    int m_registerAnswer = 0;
};
