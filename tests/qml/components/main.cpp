// The shared components' QtQuickTest suites: the tst_*.qml files beside this one.
#include "QmlTestRunner.h"

int main(int argc, char* argv[])
{
    return runQmlTests(argc, argv, "components", QUICK_TEST_SOURCE_DIR, QUORVEL_SCREENSHOT_DIR);
}
