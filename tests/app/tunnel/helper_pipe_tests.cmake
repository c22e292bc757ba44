# The pipe's lines and sluicer's command line, read back by sluicer's own
# readers (the test links them; the application library never does).
quorvel_qt_test(tst_helpercontract
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helpercontract.cpp
    LIBS quorvel_tunnel sluicer_pipe sluicer_run)
