#pragma once

#include "CaptureRig.h"

#include <QFile>
#include <QString>

// Capture for a whole composition's tests: the fake sluicer, started through
// the real launcher by a stand-in elevation tool whose answer the test sets
// at any time (the composition keeps the settings it was made with, so the
// tool is a script that reads the answer from a file), so a route carries
// the game, or fails to, as it would on a desktop.
class StandInCapture {
public:
    StandInCapture()
    {
        const QString folder = m_rig.applicationFolder();
        const QString script = folder + QStringLiteral("/elevation.sh");
        CaptureRig::write(script, QStringLiteral("#!/bin/sh\nexec '%1' --record '%2/elevation.record' --exit \"$(cat "
                                                 "'%2/elevation.code')\" -- \"$@\"\n")
                                      .arg(QStringLiteral(FAKE_ELEVATION), folder)
                                      .toUtf8());
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        answerElevation(0);
        m_settings = m_rig.settings();
        m_settings.elevationCommand = {script};
    }

    CaptureSettings settings() const { return m_settings; }
    // What the elevation tool answers from now on: 0 runs the launcher, 126
    // is a dismissed prompt, 127 no prompt at all.
    void answerElevation(int code) const
    {
        CaptureRig::write(m_rig.applicationFolder() + QStringLiteral("/elevation.code"), QByteArray::number(code));
    }
    QString sluicer() const { return m_rig.sluicer(); }
    bool elevationRan() const { return m_rig.elevationRan(); }
    bool sluicerGone() const { return m_rig.sluicerGone(); }

private:
    CaptureRig m_rig{CaptureRig::Launch::Elevated};
    CaptureSettings m_settings;
};
