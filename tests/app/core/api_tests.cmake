# The REST client against the service stand-in, and the device identity. The
# client's settings live in a temporary folder (SettingsSandbox.h).
quorvel_qt_test(tst_apiclient
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_apiclient.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
    LIBS quorvel_service quorvel_settings quorvel_service_double Qt6::Network Qt6::Qml)
quorvel_qt_test(tst_deviceidentity SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_deviceidentity.cpp LIBS quorvel_service)
