// The pages' QtQuickTest suites: one tst_*.qml per page beside this file,
// each run as a test of its own with -input.
#include "QmlTestRunner.h"

int main(int argc, char* argv[])
{
    return runQmlTests(argc, argv, "pages", QUICK_TEST_SOURCE_DIR, QUORVEL_SCREENSHOT_DIR);
}
