#pragma once

#include "common/TranslatableText.h"

#include <QString>

// The user's text for the code with which the service refused a session
// start or its tickets; the code is matched exactly, case included, and an
// unknown one is named in a general text ("?" when empty). Translation
// context "TunnelPlan", translated when read.
TranslatableText tunnelDenialText(const QString& code);
