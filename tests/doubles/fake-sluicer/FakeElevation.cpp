// Stands in for the elevation tool:
//   quorvel-fake-elevation --record FILE --exit CODE [--stderr TEXT | --stderr-from FILE] -- PROGRAM ARGS...
// writes PROGRAM and its arguments, each ended by a NUL byte, to FILE; then
// ends with CODE, writing TEXT (or the file's content) to its standard error
// first as pkexec says why it refused, or with CODE 0 runs PROGRAM (the real
// launcher) in its place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string contents(const char* path)
{
    std::string text;
    if (FILE* file = std::fopen(path, "rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string record;
    std::string errorOutput;
    int code = 0;
    int first = argc;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            first = i + 1;
            break;
        }
        if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc)
            record = argv[++i];
        else if (std::strcmp(argv[i], "--exit") == 0 && i + 1 < argc)
            code = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--stderr") == 0 && i + 1 < argc)
            errorOutput = argv[++i];
        else if (std::strcmp(argv[i], "--stderr-from") == 0 && i + 1 < argc)
            errorOutput = contents(argv[++i]);
    }
    if (FILE* file = record.empty() ? nullptr : std::fopen(record.c_str(), "wb")) {
        for (int i = first; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, file);
        std::fclose(file);
    }
    if (code != 0 || first >= argc) {
        std::fwrite(errorOutput.data(), 1, errorOutput.size(), stderr);
        return code;
    }
    ::execv(argv[first], argv + first);
    return 1;
}
