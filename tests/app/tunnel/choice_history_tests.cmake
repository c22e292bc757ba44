# The selected route, global and per game, over a relay list from the
# service stand-in; settings in the sandbox.
quorvel_qt_test(tst_routechoice
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_routechoice.cpp ${CMAKE_CURRENT_LIST_DIR}/RouteListRig.h
            ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
    LIBS quorvel_relays quorvel_service quorvel_settings quorvel_tickets quorvel_service_double Qt6::Network)
target_include_directories(tst_routechoice PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

# The session history from the service stand-in's record, its rows and
# summary under a fixed locale and time zone.
quorvel_qt_test(tst_historymodel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_historymodel.cpp ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
    LIBS quorvel_games quorvel_history quorvel_service quorvel_settings quorvel_tickets quorvel_service_double Qt6::Network)
target_include_directories(tst_historymodel PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core
                           ${CMAKE_CURRENT_LIST_DIR}/../games)
