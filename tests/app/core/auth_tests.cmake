# Sign-in: every path against the service stand-in's sign-in endpoints, with
# the saved session kept in a temporary folder (SettingsSandbox.h).
quorvel_qt_test(tst_authcontroller
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_authcontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_account quorvel_service quorvel_settings quorvel_service_double platform_desktop Qt6::Network)
