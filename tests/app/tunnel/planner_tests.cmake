# The tunnel planner: the entry choice and the texts as pure functions, and
# the planner through the real REST client and ticket manager against the
# service stand-in on loopback, with scripted host lookups and one real
# lookup of localhost.
quorvel_qt_test(tst_entryrelaychoice
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_entryrelaychoice.cpp
    LIBS quorvel_session)

quorvel_qt_test(tst_plannertexts
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_plannertexts.cpp
    LIBS quorvel_session quorvel_i18n)
target_include_directories(tst_plannertexts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

quorvel_qt_test(tst_tunnelplanner
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_tunnelplanner.cpp ${CMAKE_CURRENT_LIST_DIR}/TicketRig.h
            ${CMAKE_CURRENT_LIST_DIR}/ScriptedHostResolver.h
    LIBS quorvel_latency quorvel_service quorvel_session quorvel_settings quorvel_tickets quorvel_service_double Qt6::Network)
target_include_directories(tst_tunnelplanner PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
