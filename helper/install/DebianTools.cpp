#include "install/DebianTools.h"

#include "elevated/CommandRunner.h"

#include <sstream>

namespace updateinstall {

namespace {

using platform::CommandRunner;

constexpr char DpkgDeb[] = "/usr/bin/dpkg-deb";
constexpr char Dpkg[] = "/usr/bin/dpkg";
constexpr char DpkgQuery[] = "/usr/bin/dpkg-query";
constexpr char AptGet[] = "/usr/bin/apt-get";
constexpr std::chrono::seconds ToolTimeout{60};

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

DebianTools::Fields DebianTools::parseFields(const std::string& text)
{
    Fields fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos || line.empty() || line.front() == ' ')
            continue;
        const std::string name = line.substr(0, colon);
        const std::string value = trimmed(line.substr(colon + 1));
        if (name == "Package")
            fields.package = value;
        else if (name == "Version")
            fields.version = value;
        else if (name == "Architecture")
            fields.architecture = value;
    }
    return fields;
}

std::optional<DebianTools::Fields> DebianTools::fieldsOf(const std::string& packageFile)
{
    const CommandRunner::Piped run = CommandRunner::runPiped(DpkgDeb,
        {"--field", packageFile, "Package", "Version", "Architecture"}, {}, ToolTimeout);
    if (run.exitCode != 0)
        return std::nullopt;
    return parseFields(run.output);
}

std::string DebianTools::installedVersion(const std::string& package)
{
    const CommandRunner::Piped run = CommandRunner::runPiped(DpkgQuery,
        {"--show", "--showformat=${db:Status-Status} ${Version}", package}, {}, ToolTimeout);
    const std::string answer = trimmed(run.output);
    const std::string installed = "installed ";
    if (run.exitCode != 0 || answer.rfind(installed, 0) != 0)
        return {};
    return trimmed(answer.substr(installed.size()));
}

bool DebianTools::isNewer(const std::string& candidate, const std::string& than)
{
    return CommandRunner::runHidden(Dpkg, {"--compare-versions", candidate, "gt", than}, ToolTimeout) == 0;
}

bool DebianTools::finishInterrupted()
{
    return CommandRunner::runHidden(Dpkg, {"--configure", "--pending"}, InstallTimeout) == 0;
}

int DebianTools::install(const std::string& packageFile)
{
    const int code = CommandRunner::runHidden(AptGet,
        {"install", "--yes", "--quiet", "--no-install-recommends", "-o", "DPkg::Lock::Timeout=120", packageFile},
        InstallTimeout);
    return code == CommandRunner::NotRun ? -1 : code;
}

} // namespace updateinstall
