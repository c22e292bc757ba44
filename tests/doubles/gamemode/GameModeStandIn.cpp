/*
 * Answers both D-Bus calls with fixed numbers and remembers no games; a call leaves its trace only
 * in the log.
 */
#include "GameModeStandIn.h"

#include <QFile>

GameModeStandIn::GameModeStandIn(QString logPath, int registerAnswer, QObject* parent)
    : QObject(parent)
    , m_logPath(std::move(logPath))
    , m_registerAnswer(registerAnswer)
{
}

void GameModeStandIn::note(const QString& line) const
{
    // Opened anew for each line, so the entry is written out before the caller gets its answer.
    QFile log(m_logPath);
    if (log.open(QIODevice::Append))
        log.write((line + QLatin1Char('\n')).toUtf8());
}

int GameModeStandIn::RegisterGameByPID(int caller, int game)
{
    note(QStringLiteral("register %1 %2").arg(caller).arg(game));
    return m_registerAnswer;
}

int GameModeStandIn::UnregisterGameByPID(int caller, int game)
{
    note(QStringLiteral("unregister %1 %2").arg(caller).arg(game));
    return 0;
}
