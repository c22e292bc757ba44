#include "DeepCleanMode.h"
#include "Entry.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int main(int argc, char* argv[])
{
    EntryOptions options;
    options.deepCleanMode = deepCleanMain;
    return runEntry(argc, argv, options);
}
