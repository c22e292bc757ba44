/*
 * Routes the URLs that the program opens through QDesktopServices into a slot that prints them,
 * from install() until the application is about to quit.
 */
#include "DesktopOpenRecorder.h"

#include "HarnessOutput.h"

#include <QCoreApplication>
#include <QDesktopServices>

void DesktopOpenRecorder::install()
{
    static constexpr const char* schemes[] = {"http", "https", "file"};
    // The application object must exist by now: it owns the recorder, and its aboutToQuit signal
    // drives the removal below.
    auto* recorder = new DesktopOpenRecorder(QCoreApplication::instance());
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), recorder, "open");
    // Qt wants the handlers gone before their object.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, recorder, [] {
        for (const char* scheme : schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    });
}

void DesktopOpenRecorder::open(const QUrl& url)
{
    say(QStringLiteral("desktop-open ") + url.toString());
}
