# The ticket manager against the service stand-in's tunnel endpoints through
# the real REST client, and the relay probe against the relay stand-in's
# probe port; both on loopback.
quorvel_qt_test(tst_ticketmanager
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ticketmanager.cpp ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
    LIBS quorvel_service quorvel_settings quorvel_tickets quorvel_service_double Qt6::Network)
target_include_directories(tst_ticketmanager PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

quorvel_qt_test(tst_relayprobe
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_relayprobe.cpp ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
    LIBS quorvel_service quorvel_settings quorvel_tickets quorvel_service_double quorvel_relay_double Qt6::Network)
target_include_directories(tst_relayprobe PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
