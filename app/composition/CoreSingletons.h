#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// The back end as QML sees it: each class the composition root publishes as a
// singleton of Quorvel.Core, under the name the pages use. The classes are
// only named here, never completed, so the QML test bench registers its fakes
// under the same names without linking the back end.

class AppConfig;
class Theme;
class ApiClient;
class AuthController;
class RouteModel;
class RouteScanner;
class GameModel;
class GameFilter;
class GameSuggestions;
class HistoryModel;
class NetworkInfo;
class CaptureController;
class ConnectionController;
class GameTarget;
class RouteChoice;
class GameDetector;
class AutoConnect;
class GameLink;
class RoutesView;
class AppShell;
class BoostController;
class AppLanguage;
class UpdateController;
class CrashReports;
class BugReporter;

inline constexpr char coreModule[] = "Quorvel.Core";

// A singleton's QML name, held as a template argument.
template <std::size_t Size>
struct QmlName {
    constexpr QmlName(const char (&text)[Size]) { std::copy_n(text, Size, value); }
    char value[Size];
};

template <QmlName Name, typename Published>
struct CoreSingleton {
    static constexpr const char* name = Name.value;
    using Class = Published;
};

template <typename... Rows>
struct CoreSingletonTable {
    static constexpr std::size_t size = sizeof...(Rows);
    static constexpr std::array<const char*, size> names{Rows::name...};

    // Calls visit.template operator()<Row>() for each row, in order.
    template <typename Visit>
    static void forEach(Visit&& visit)
    {
        (visit.template operator()<Rows>(), ...);
    }

    // The row of Class; a class without one does not compile.
    template <typename Class>
    static constexpr std::size_t indexOf()
    {
        constexpr std::array<bool, size> matches{std::is_same_v<Class, typename Rows::Class>...};
        constexpr std::size_t index = std::find(matches.begin(), matches.end(), true) - matches.begin();
        static_assert(index < size, "the class is not a Quorvel.Core singleton");
        return index;
    }

    template <typename Class>
    static constexpr const char* nameOf()
    {
        return names[indexOf<Class>()];
    }

    // Whether the classes are the table's, each once: one instance per row.
    template <typename... Classes>
    static constexpr bool coveredOnceBy()
    {
        static_assert(size < 64);
        return sizeof...(Classes) == size && ((std::uint64_t{1} << indexOf<Classes>()) | ... | 0) == (std::uint64_t{1} << size) - 1;
    }
};

using CoreSingletons = CoreSingletonTable<
    CoreSingleton<"AppConfig", AppConfig>,
    CoreSingleton<"Theme", Theme>,
    CoreSingleton<"Api", ApiClient>,
    CoreSingleton<"Auth", AuthController>,
    CoreSingleton<"Routes", RouteModel>,
    CoreSingleton<"Scanner", RouteScanner>,
    CoreSingleton<"Games", GameModel>,
    CoreSingleton<"Library", GameFilter>,
    CoreSingleton<"Suggestions", GameSuggestions>,
    CoreSingleton<"History", HistoryModel>,
    CoreSingleton<"Net", NetworkInfo>,
    CoreSingleton<"Tunnel", CaptureController>,
    CoreSingleton<"Conn", ConnectionController>,
    CoreSingleton<"Target", GameTarget>,
    CoreSingleton<"Choice", RouteChoice>,
    CoreSingleton<"Detector", GameDetector>,
    CoreSingleton<"Auto", AutoConnect>,
    CoreSingleton<"GameNet", GameLink>,
    CoreSingleton<"RoutesView", RoutesView>,
    CoreSingleton<"Shell", AppShell>,
    CoreSingleton<"Boost", BoostController>,
    CoreSingleton<"Lang", AppLanguage>,
    CoreSingleton<"Updater", UpdateController>,
    CoreSingleton<"Crashes", CrashReports>,
    CoreSingleton<"Reporter", BugReporter>>;
