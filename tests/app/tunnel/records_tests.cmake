# Tunnel records: ticket blobs and items, routing elements, dotted IPv4 text
# and its canonical form, hex text and random bytes. Pure functions over
# values the tests build; nothing reaches the network.
quorvel_qt_test(tst_tunnelrecords
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tunnelrecords.cpp
    LIBS quorvel_common quorvel_tickets)

quorvel_qt_test(tst_ipv4text
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ipv4text.cpp
    LIBS quorvel_common)

quorvel_qt_test(tst_hextext
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_hextext.cpp
    LIBS quorvel_common)
