/*
 * Builds the one-line report of a refused run folder by joining a fixed status word, the refused
 * path and a Portuguese reason chosen from the refusal value.
 */
#include "report/RunDirLine.h"

#include "report/StatusWord.h"

#include <string_view>

namespace sluicer {

namespace {

std::string_view reasonFor(platform::RunFolder::Refusal refusal)
{
    using Refusal = platform::RunFolder::Refusal;
    switch (refusal) {
    case Refusal::BadPath: return "caminho invalido";
    case Refusal::Missing: return "ausente";
    case Refusal::NotAFolder: return "nao e pasta ou e link";
    case Refusal::WrongOwner: return "de outro usuario";
    case Refusal::OpenToOthers: return "aberto a outros usuarios";
    // None, like a value without a case, leaves the switch and gets the general reason, so the
    // line never lacks one.
    case Refusal::None: break;
    }
    return "motivo desconhecido";
}

} // namespace

std::string runDirRefusedLine(const platform::RunFolder::Opened& opened)
{
    std::string line(StatusWord::RunDirRefused);
    line += ' ';
    line += opened.refusedPath;
    line += " recusado (";
    line += reasonFor(opened.refusal);
    line += ')';
    return line;
}

} // namespace sluicer
