#include "Entry.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(QuorvelPlugin)

int main(int argc, char* argv[])
{
    return runEntry(argc, argv);
}
