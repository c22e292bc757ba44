quorvel_qt_test(tst_updatesignatures
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatesignatures.cpp
    LIBS quorvel_updates quorvel_update_double)

quorvel_qt_test(tst_updatemanifest
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatemanifest.cpp
    LIBS quorvel_updates quorvel_update_double)

quorvel_qt_test(tst_updatecontroller
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_updatecontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/UpdateRig.h
    LIBS quorvel_settings quorvel_updates quorvel_update_double quorvel_service_double Qt6::Network)
target_include_directories(tst_updatecontroller PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
target_compile_definitions(tst_updatecontroller PRIVATE
    TEST_INSTALLER="$<TARGET_FILE:quorvel-test-installer>")
add_dependencies(tst_updatecontroller quorvel-test-installer)

quorvel_qt_test(tst_idleresume SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_idleresume.cpp LIBS quorvel_updates)
