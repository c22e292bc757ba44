# Integrity of the shipped catalogue data file (format, size, unique ids,
# the titles the program names itself, no non-games, image addresses), read
# from the resource compiled into the games library.
quorvel_qt_test(tst_catalogfile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_catalogfile.cpp
    LIBS quorvel_games)
