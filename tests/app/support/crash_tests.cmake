quorvel_qt_test(tst_crashhandler SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashhandler.cpp LIBS Qt6::Core)
target_compile_definitions(tst_crashhandler PRIVATE CRASHER="$<TARGET_FILE:quorvel-crasher>")
add_dependencies(tst_crashhandler quorvel-crasher)

quorvel_qt_test(tst_crashreports
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crashreports.cpp ${CMAKE_CURRENT_LIST_DIR}/SupportRig.h
    LIBS quorvel_diagnostics quorvel_service quorvel_settings quorvel_service_double Qt6::Network Qt6::Gui)
target_include_directories(tst_crashreports PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
