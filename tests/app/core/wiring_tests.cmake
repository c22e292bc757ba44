# The composition's wiring in one process against the service stand-in.
quorvel_qt_test(tst_relaywiring
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relaywiring.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h ${CMAKE_CURRENT_LIST_DIR}/CompositionRig.h
    LIBS quorvel_composition quorvel_shell quorvel_service_double Qt6::Network
    LABELS integration)
quorvel_qt_test(tst_routewiring
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routewiring.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h ${CMAKE_CURRENT_LIST_DIR}/CompositionRig.h
        ${CMAKE_CURRENT_LIST_DIR}/RouteSessionService.h
    LIBS quorvel_composition quorvel_shell quorvel_service_double Qt6::Network
    LABELS integration)
quorvel_qt_test(tst_followwiring
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_followwiring.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h ${CMAKE_CURRENT_LIST_DIR}/CompositionRig.h
        ${CMAKE_CURRENT_LIST_DIR}/RouteSessionService.h
    LIBS quorvel_composition quorvel_shell quorvel_service_double quorvel_test_system quorvel_i18n Qt6::Network Qt6::Qml
    LABELS integration)
