#pragma once

#include "boost/BoostEnvironment.h"
#include "shell/AppShell.h"
#include "sluicer/CaptureController.h"

#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class Composition;
class QQmlApplicationEngine;
struct CaptureSettings;

// What the program's entry needs from outside the core library. The program
// passes its own window and modes; test programs pass doubles.
struct EntryOptions {
    QUrl window = QUrl(QStringLiteral("qrc:/qt/qml/Quorvel/Main.qml"));
    // Answers with an exit code (0 or more) when the arguments select it, else -1.
    std::function<int(const QStringList& arguments)> deepCleanMode;
    // Names of the single-instance guard and show channel; the product's when empty.
    std::optional<AppShell::Names> instanceNames;
    // What the system boost reaches; the machine's by default.
    std::function<BoostEnvironment()> boostEnvironment;
    // Adjusts where capture finds sluicer and how it starts it; the
    // installed program's settings by default.
    std::function<void(CaptureSettings&)> adjustCapture;
    // Called once the back end is composed, before the window loads and
    // before anything starts.
    std::function<void(Composition&)> composed;
    // Called once the window has loaded, before the event loop runs.
    std::function<void(Composition&, QQmlApplicationEngine&)> windowLoaded;
    // Starts the program again after an installed update, once this run has
    // let go of everything; by default the installed program (or in a
    // development build this one's file) starts detached.
    std::function<void()> restart;
};

// Runs the application from start-up to teardown and returns the exit code:
// the deep-clean result, 0 for a second instance, -1 when the window does not
// load, else the event loop's result.
int runEntry(int& argc, char** argv, const EntryOptions& options = {});
