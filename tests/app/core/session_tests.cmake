# The saved session: each test keeps its session file and key in a temporary folder.
quorvel_qt_test(tst_sessionstore
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_sessionstore.cpp
    LIBS quorvel_account platform_desktop)
