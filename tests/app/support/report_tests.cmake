# Problem reports: the diagnostic snapshot, the reporter against the service
# stand-in, and the list of programs (fixed input, and children of the test's
# own holding sockets in network namespaces).
quorvel_qt_test(tst_bugreporter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bugreporter.cpp ${CMAKE_CURRENT_LIST_DIR}/SupportRig.h
    LIBS quorvel_diagnostics quorvel_service quorvel_settings quorvel_service_double Qt6::Network Qt6::Gui)
target_include_directories(tst_bugreporter PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

quorvel_qt_test(tst_processreport SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_processreport.cpp
    LIBS quorvel_diagnostics quorvel_test_system LABELS netns)
target_compile_definitions(tst_processreport PRIVATE SOCKET_HOLDER="$<TARGET_FILE:quorvel-socket-holder>")
add_dependencies(tst_processreport quorvel-socket-holder)

# Network information: interfaces, resolver files and the reference latencies,
# in network namespaces of the test's own.
quorvel_qt_test(tst_networkinfo SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_networkinfo.cpp
    LIBS quorvel_diagnostics quorvel_test_system LABELS netns)
