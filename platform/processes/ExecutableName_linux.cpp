#include "processes/ExecutableName.h"

#include "base/ProcFiles_linux.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace platform {

namespace {

// Enough for any Windows program path Wine puts on the command line; longer
// command lines are cut, never read whole.
constexpr std::size_t CommandLineLimit = 32 * 1024;
constexpr std::size_t CommandNameLimit = 64;

constexpr std::array<std::string_view, 4> WineLoaders{
    "wine", "wine64", "wine-preloader", "wine64-preloader"};

constexpr std::string_view ExeSuffix = ".exe";

char lowered(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool endsWithExe(std::string_view text)
{
    if (text.size() <= ExeSuffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - ExeSuffix.size());
    return std::equal(tail.begin(), tail.end(), ExeSuffix.begin(),
                      [](char a, char b) { return lowered(a) == b; });
}

// Where ".exe" ends inside a longer argument such as "C:\Game\game.exe -dx12";
// npos when it never ends a word there.
std::size_t exeEndInside(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowered);
    for (std::size_t at = lower.find(ExeSuffix); at != std::string::npos; at = lower.find(ExeSuffix, at + 1)) {
        const std::size_t end = at + ExeSuffix.size();
        if (at > 0 && end < lower.size() && (lower[end] == ' ' || lower[end] == '"'))
            return end;
    }
    return std::string::npos;
}

std::string_view withoutQuotes(std::string_view text)
{
    while (!text.empty() && (text.front() == '"' || text.front() == ' '))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

std::string nameWithoutImage(const ProgramFacts& facts)
{
    if (facts.commandName.empty())
        return facts.arguments.empty() ? std::string() : fileNameOf(facts.arguments.front());
    for (const std::string& argument : facts.arguments) {
        std::string name = fileNameOf(withoutQuotes(argument));
        if (name.starts_with(facts.commandName))
            return name;
    }
    return facts.commandName;
}

} // namespace

std::string fileNameOf(std::string_view path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

bool isWineLoader(std::string_view fileName)
{
    return std::find(WineLoaders.begin(), WineLoaders.end(), fileName) != WineLoaders.end();
}

std::string windowsProgramArgument(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        std::string_view text = argument;
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        // A quoted program path ends at its closing quote, blanks and all.
        if (text.starts_with('"')) {
            const std::string_view quoted = text.substr(1, text.find('"', 1) - 1);
            if (endsWithExe(quoted))
                return std::string(quoted);
            continue;
        }
        text = withoutQuotes(text);
        if (endsWithExe(text))
            return std::string(text);
        // Unquoted, the first ".exe" that ends a word ends the program, as Windows reads it.
        const std::size_t end = exeEndInside(text);
        if (end != std::string::npos)
            return std::string(text.substr(0, end));
    }
    return {};
}

std::string executableName(const ProgramFacts& facts)
{
    if (facts.imagePath.empty())
        return nameWithoutImage(facts);
    std::string name = fileNameOf(facts.imagePath);
    if (!isWineLoader(name))
        return name;
    const std::string program = windowsProgramArgument(facts.arguments);
    return program.empty() ? name : fileNameOf(program);
}

ProgramFacts readProgramFacts(std::uint32_t pid, const std::string& procRoot)
{
    using namespace procfiles;
    ProgramFacts facts;
    facts.imagePath = linkTarget(entryPath(procRoot, pid, "exe"));
    // Most processes are named by their image alone; the other files cost a
    // few system calls each on every scan.
    if (!facts.imagePath.empty() && !isWineLoader(fileNameOf(facts.imagePath)))
        return facts;
    if (auto commandLine = readText(entryPath(procRoot, pid, "cmdline"), CommandLineLimit))
        facts.arguments = splitAtNul(*commandLine);
    if (!facts.imagePath.empty())
        return facts;
    if (auto command = readText(entryPath(procRoot, pid, "comm"), CommandNameLimit)) {
        if (!command->empty() && command->back() == '\n')
            command->pop_back();
        facts.commandName = std::move(*command);
    }
    return facts;
}

std::string executableNameOf(std::uint32_t pid, const std::string& procRoot)
{
    return executableName(readProgramFacts(pid, procRoot));
}

} // namespace platform
