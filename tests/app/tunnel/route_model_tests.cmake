# The relay list with its latency and upcoming places, and the scan that
# measures it, through the real REST client against the service stand-in's
# relay list on loopback.
quorvel_qt_test(tst_routemodel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routemodel.cpp ${CMAKE_CURRENT_LIST_DIR}/RouteListRig.h
            ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
    LIBS quorvel_relays quorvel_service quorvel_settings quorvel_tickets quorvel_service_double quorvel_i18n Qt6::Network)
target_include_directories(tst_routemodel PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

quorvel_qt_test(tst_routescanner
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routescanner.cpp ${CMAKE_CURRENT_LIST_DIR}/RouteListRig.h
            ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
            ${CMAKE_CURRENT_LIST_DIR}/ScriptedRelayPing.h
    LIBS quorvel_relays quorvel_service quorvel_settings quorvel_tickets quorvel_service_double Qt6::Network)
target_include_directories(tst_routescanner PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
