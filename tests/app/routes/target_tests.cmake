# The game's target server and the relays' legs to it, against relay
# stand-ins' probe ports and the service stand-in's tickets on loopback.
quorvel_qt_test(tst_gametarget
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gametarget.cpp ${CMAKE_CURRENT_LIST_DIR}/../tunnel/TicketRig.h
            ${CMAKE_CURRENT_LIST_DIR}/../tunnel/ScriptedHostResolver.h
    LIBS quorvel_gameserver quorvel_latency quorvel_relays quorvel_service quorvel_settings quorvel_tickets quorvel_service_double quorvel_relay_double quorvel_i18n Qt6::Network
    LABELS integration)
target_include_directories(tst_gametarget PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core ${CMAKE_CURRENT_LIST_DIR}/../tunnel)
