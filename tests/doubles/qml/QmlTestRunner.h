#pragma once

// Runs the QtQuickTest files of sourceDir against the module Quorvel with the
// fake back end (QmlTestSetup), in the window style and fonts of the program.
// Fails the run when the QML engine warned outside a test function.
int runQmlTests(int argc, char** argv, const char* name, const char* sourceDir, const char* screenshotDir);
