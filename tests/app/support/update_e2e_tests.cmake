# The update path end to end: the real entry against the stand-in executable
# offering a release, with the stand-in installer started for real. The
# program runs as a throwaway account with a temporary home, which takes root.
quorvel_qt_test(tst_update_endtoend
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_update_endtoend.cpp
    LIBS quorvel_service_double
    LABELS "e2e;root")
target_include_directories(tst_update_endtoend PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
target_compile_definitions(tst_update_endtoend PRIVATE
    QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
    STANDIN_EXECUTABLE="$<TARGET_FILE:quorvel-service-standin>"
    TEST_INSTALLER="$<TARGET_FILE:quorvel-test-installer>")
add_dependencies(tst_update_endtoend quorvel_entry_harness quorvel-service-standin quorvel-test-installer)

quorvel_shares_root_session(tst_update_endtoend)
