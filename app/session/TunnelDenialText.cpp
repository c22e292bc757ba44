/*
 * Looks a refusal code up in a short table and pairs the text found with its translation context,
 * so that the translation can happen later, when the text is read.
 */
#include "session/TunnelDenialText.h"

#include <QtGlobal>

#include <array>

namespace {

// Must match the context literal in every QT_TRANSLATE_NOOP below, since a text marked under
// another context would not be found.
constexpr char Context[] = "TunnelPlan";

struct CodeText {
    const char* code;
    const char* text;
};

constexpr std::array<CodeText, 4> KnownCodes { {
    { "session_replaced",
        QT_TRANSLATE_NOOP("TunnelPlan", "Sua conta entrou em outro computador. Entre de novo para usar o Quorvel aqui.") },
    { "session_expired", QT_TRANSLATE_NOOP("TunnelPlan", "Sua sessão expirou. Entre de novo.") },
    { "device_blocked", QT_TRANSLATE_NOOP("TunnelPlan", "Este computador não pode usar esta conta.") },
    { "device_mismatch", QT_TRANSLATE_NOOP("TunnelPlan", "Este computador não pode usar esta conta.") },
} };

// %1 takes the code itself, so a refusal without a text of its own can still be told apart.
const char* const UnknownCode = QT_TRANSLATE_NOOP("TunnelPlan", "Acesso às rotas recusado (%1).");

} // namespace

TranslatableText tunnelDenialText(const QString& code)
{
    for (const CodeText& known : KnownCodes) {
        if (code == QLatin1String(known.code))
            return { Context, known.text };
    }
    return { Context, UnknownCode, { code.isEmpty() ? QStringLiteral("?") : code } };
}
