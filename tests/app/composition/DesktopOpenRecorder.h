#pragma once

#include <QObject>
#include <QUrl>

// Stands for the desktop: every address the program hands to it (a website
// link, the browser sign-in, a folder) becomes a "desktop-open <url>" line,
// and nothing opens.
class DesktopOpenRecorder : public QObject {
    Q_OBJECT

public:
    // Takes over the web and file schemes for the rest of the process.
    static void install();

public slots:
    void open(const QUrl& url);

private:
    using QObject::QObject;
};
