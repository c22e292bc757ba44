#include "QmlTestBench.h"

#include <QDir>

QmlTestBench::QmlTestBench(QString screenshotDir, QObject* parent)
    : QObject(parent)
    , m_screenshotDir(std::move(screenshotDir))
{
    QDir().mkpath(m_screenshotDir);
}
