// A stand-in installer: writes its arguments after the program name, one a
// line, to the file named by QUORVEL_INSTALLER_MARKER, and ends.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* marker = std::getenv("QUORVEL_INSTALLER_MARKER");
    if (!marker)
        return 2;
    std::FILE* file = std::fopen(marker, "w");
    if (!file)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(file, "%s\n", argv[i]);
    return std::fclose(file) == 0 ? 0 : 1;
}
