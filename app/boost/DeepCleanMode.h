#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>

namespace platform {
class BoostSystem;
}

// The elevated copy's side of the deep clean. It runs before the application
// object exists: it reads no settings, loads no translation and asks for no
// standard path; every path it touches comes from its arguments, and every
// file it touches goes through the descriptors of the deep-clean folder.
class DeepCleanMode {
public:
    // -1: no "--deep-clean" among the arguments (a normal start); 0: done and the
    // result written; 2: done but the result file could not be created; 3: an
    // argument or a check failed and nothing was done.
    static int run(const QStringList& arguments);
    // The same against a system and a clock (nanoseconds since the epoch) of the caller's.
    static int run(const QStringList& arguments, platform::BoostSystem& system, const std::function<std::int64_t()>& now);

    static bool isToken(const QString& text);
    // Whether the arguments select the mode, read before anything else
    // exists (the crash handler's folder depends on it).
    static bool isRequested(int argc, const char* const* argv);
};

// The program's entry hands its arguments here (EntryOptions::deepCleanMode).
int deepCleanMain(const QStringList& arguments);
