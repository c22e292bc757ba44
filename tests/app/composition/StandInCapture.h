#pragma once

#include "CaptureRig.h"

#include <QFile>
#include <QString>

// Capture for a whole composition's tests: the fake sluicer, started through
// the real launcher by a stand-in elevation tool whose answer the test sets
// at any time (the composition keeps the settings it was made with, so the
// tool is a script that reads the answer from a file), so a route carries
// the game, fails to, or waits at the administrator prompt, as it would on a
// desktop.
class StandInCapture {
public:
    StandInCapture()
    {
        const QString folder = m_rig.applicationFolder();
        const QString script = folder + QStringLiteral("/elevation.sh");
        // "hold" keeps the prompt open until the application closes it.
        CaptureRig::write(script, QStringLiteral("#!/bin/sh\ncode=\"$(cat '%2/elevation.code')\"\n"
                                                 "[ \"$code\" = hold ] && exec sleep 600\n"
                                                 "exec '%1' --record '%2/elevation.record' --exit \"$code\" -- \"$@\"\n")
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
    void answerElevation(int code) const { writeAnswer(QByteArray::number(code)); }
    // From now on the prompt stays open, as while the player reads it.
    void holdElevation() const { writeAnswer("hold"); }
    QString sluicer() const { return m_rig.sluicer(); }
    bool elevationRan() const { return m_rig.elevationRan(); }
    bool sluicerGone() const { return m_rig.sluicerGone(); }

private:
    void writeAnswer(const QByteArray& answer) const
    {
        CaptureRig::write(m_rig.applicationFolder() + QStringLiteral("/elevation.code"), answer);
    }

    CaptureRig m_rig{CaptureRig::Launch::Elevated};
    CaptureSettings m_settings;
};
