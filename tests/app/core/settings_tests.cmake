# Settings, language, theme and migration: each test keeps its settings and
# autostart entries in a temporary folder (SettingsSandbox.h).
quorvel_qt_test(tst_appconfig
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_appconfig.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_settings platform_desktop)
# The test checks the built-in addresses that the library was given.
target_compile_definitions(tst_appconfig PRIVATE
    QUORVEL_API_ENDPOINT="${QUORVEL_API_ENDPOINT}"
    QUORVEL_WEBSITE="${QUORVEL_WEBSITE}")

quorvel_qt_test(tst_applanguage
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_applanguage.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_settings quorvel_i18n Qt6::Qml)

quorvel_qt_test(tst_theme
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_theme.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_settings Qt6::Gui)

quorvel_qt_test(tst_legacymigration
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_legacymigration.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_shell platform_desktop)
