# The pipe's lines and sluicer's command line, read back by sluicer's own
# readers (the test links them; the application library never does).
quorvel_qt_test(tst_helpercontract
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helpercontract.cpp
    LIBS quorvel_sluicer quorvel_tickets sluicer_pipe sluicer_run)

# A client of the pipe: connects to the socket file it is given and reads,
# stalls or quits at once. Its copies are the "sluicer" the pipe expects or
# refuses.
add_executable(quorvel_pipe_client ${CMAKE_CURRENT_LIST_DIR}/PipeClient.cpp)
target_link_libraries(quorvel_pipe_client PRIVATE quorvel_test_system)
quorvel_warnings(quorvel_pipe_client)

# The pipe with real client processes, in a throw-away home.
quorvel_qt_test(tst_helperpipe
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helperpipe.cpp ${CMAKE_CURRENT_LIST_DIR}/PipeTestBench.h
    LIBS quorvel_sluicer quorvel_test_system)
target_compile_definitions(tst_helperpipe PRIVATE PIPE_CLIENT="$<TARGET_FILE:quorvel_pipe_client>")
add_dependencies(tst_helperpipe quorvel_pipe_client)

# The expected client run by another account (root, to switch accounts).
quorvel_qt_test(tst_helperpipe_otheruser
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helperpipe_otheruser.cpp ${CMAKE_CURRENT_LIST_DIR}/PipeTestBench.h
    LIBS quorvel_sluicer quorvel_test_system
    LABELS "integration;root")
target_compile_definitions(tst_helperpipe_otheruser PRIVATE PIPE_CLIENT="$<TARGET_FILE:quorvel_pipe_client>")
add_dependencies(tst_helperpipe_otheruser quorvel_pipe_client)
