# The event log and presence, against the stand-in's reporting endpoints; each
# test keeps its settings in a temporary folder (SettingsSandbox.h).
foreach(t tst_debugreporter tst_presence)
    quorvel_qt_test(${t}
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${CMAKE_CURRENT_LIST_DIR}/ReportingRig.h
                ${CMAKE_CURRENT_LIST_DIR}/SettingsSandbox.h
        LIBS quorvel_service quorvel_settings quorvel_service_double Qt6::Network)
endforeach()
