#pragma once

#include <QString>

// Where the program's parts are, as fixed when it was built. A development
// build runs from its build folder (the scripts, the tests) and finds its
// helpers beside itself; the installed program takes them only from its
// private folder, which only an administrator can change.
namespace ProgramLayout {

bool isDevelopmentBuild();
// The installed program's private folder (sluicer, its launcher, the update
// installer); empty in a development build.
QString privateFolder();
// The installed program's own file (/usr/bin/quorvel); empty in a development build.
QString installedProgram();

} // namespace ProgramLayout
