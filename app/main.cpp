#include "CrashHandler.h"
#include "DeepCleanMode.h"
#include "Entry.h"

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
