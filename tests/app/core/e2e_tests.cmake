# The run command's promise end to end: the real entry signs in to the stand-in
# executable and stays signed in when either restarts. The program runs as a
# throwaway account with a temporary home, which takes root to create.
quorvel_qt_test(tst_signin_restart
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_signin_restart.cpp ${CMAKE_CURRENT_LIST_DIR}/HarnessProcess.h
    LIBS quorvel_service_double
    LABELS "e2e;root")
target_compile_definitions(tst_signin_restart PRIVATE
    QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
    STANDIN_EXECUTABLE="$<TARGET_FILE:quorvel-service-standin>"
    DEMO_SESSION_EXECUTABLE="$<TARGET_FILE:quorvel-demo-session>")
add_dependencies(tst_signin_restart quorvel_entry_harness quorvel-service-standin quorvel-demo-session)
