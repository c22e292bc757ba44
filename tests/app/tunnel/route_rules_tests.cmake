# Route decision rules over relay timings, the public IPv4 test and the live
# game-server text. Pure functions; tables of timings built by the tests.
quorvel_qt_test(tst_routerules
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routerules.cpp
    LIBS quorvel_common quorvel_gameserver quorvel_relays)
