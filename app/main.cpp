#include "boost/DeepCleanMode.h"
#include "composition/Entry.h"
#include "diagnostics/CrashHandler.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int main(int argc, char* argv[])
{
    // First of all, before any thread or Qt object exists.
    CrashHandler::install(QUORVEL_VERSION);
    EntryOptions options;
    options.deepCleanMode = deepCleanMain;
    return runEntry(argc, argv, options);
}
