#pragma once

#include "CaptureRig.h"

#include <QByteArray>
#include <QString>

// Capture for a whole composition's tests: the fake sluicer, started through
// the real launcher by a stand-in elevation tool whose answer the test sets
// at any time, so a route carries the game, fails to, or waits at the
// administrator prompt, as it would on a desktop.
class StandInCapture {
public:
    StandInCapture() { m_settings = m_rig.settings(); }

    CaptureSettings settings() const { return m_settings; }
    // What the elevation tool answers from now on: 0 runs the launcher, 126
    // is a dismissed prompt, 127 a refusal that errorOutput (pkexec's words)
    // tells apart.
    void answerElevation(int code, const QByteArray& errorOutput = {}) const
    {
        m_rig.setElevationExit(code, errorOutput);
    }
    // From now on the prompt stays open, as while the player reads it.
    void holdElevation() const { m_rig.holdElevation(); }
    QString sluicer() const { return m_rig.sluicer(); }
    bool elevationRan() const { return m_rig.elevationRan(); }
    bool sluicerGone() const { return m_rig.sluicerGone(); }

private:
    CaptureRig m_rig{CaptureRig::Launch::Elevated};
    CaptureSettings m_settings;
};
