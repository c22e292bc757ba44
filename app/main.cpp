#include "boost/DeepCleanMode.h"
#include "composition/Entry.h"
#include "diagnostics/CrashHandler.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int main(int argc, char* argv[])
{
    // First of all, before any thread or Qt object exists. The deep-clean copy
    // runs elevated: it makes no folder that the environment names.
    if (DeepCleanMode::isRequested(argc, argv))
        CrashHandler::installElevated(QUORVEL_VERSION);
    else
        CrashHandler::install(QUORVEL_VERSION);
    EntryOptions options;
    options.deepCleanMode = deepCleanMain;
    return runEntry(argc, argv, options);
}
