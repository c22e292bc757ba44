# Following the running game: the route on or direct by itself, against the
# service stand-in on loopback; its quitting case has the fake sluicer ready.
quorvel_qt_test(tst_autoconnect
    SOURCES tst_autoconnect.cpp QueuedEvents.h ../tunnel/TicketRig.h ../tunnel/CaptureRig.h
    LIBS quorvel_games quorvel_gameserver quorvel_relays quorvel_service quorvel_session quorvel_settings quorvel_sluicer quorvel_tickets quorvel_service_double quorvel_test_system Qt6::Network
    LABELS integration)
target_include_directories(tst_autoconnect PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../core
                           ${CMAKE_CURRENT_SOURCE_DIR}/../tunnel)
target_compile_definitions(tst_autoconnect PRIVATE
    FAKE_SLUICER="$<TARGET_FILE:quorvel-fake-sluicer>" FAKE_ELEVATION="$<TARGET_FILE:quorvel-fake-elevation>"
    SLUICER_LAUNCH="$<TARGET_FILE:sluicer-launch>")
add_dependencies(tst_autoconnect quorvel-fake-sluicer quorvel-fake-elevation sluicer-launch)
