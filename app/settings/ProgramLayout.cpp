#include "settings/ProgramLayout.h"

// Only this file knows how the build was made, so every other object is the
// same in a development build and a package build and the compiler cache
// serves both.
namespace ProgramLayout {

bool isDevelopmentBuild()
{
    return QUORVEL_DEVELOPMENT_BUILD != 0;
}

QString privateFolder()
{
    return isDevelopmentBuild() ? QString() : QStringLiteral(QUORVEL_PRIVATE_FOLDER);
}

QString installedProgram()
{
    return isDevelopmentBuild() ? QString() : QStringLiteral(QUORVEL_INSTALLED_PROGRAM);
}

} // namespace ProgramLayout
