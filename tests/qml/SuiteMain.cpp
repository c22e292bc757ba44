// One folder's QtQuickTest suites: the tst_*.qml files of the folder this
// executable is built for, each run on its own with -input.
#include "QmlTestRunner.h"

int main(int argc, char* argv[])
{
    return runQmlTests(argc, argv, QUORVEL_QML_FOLDER, QUICK_TEST_SOURCE_DIR, QUORVEL_SCREENSHOT_DIR);
}
