# A route on and off end to end in the route lab's network namespaces (root):
# the whole composition, sluicer and its launcher against the service and
# relay stand-ins, the game stand-in named like a profile's game.
# The composition as a program of its own, run by the test as an
# unprivileged user.
qt_add_executable(quorvel-route-session-driver
    ${CMAKE_CURRENT_LIST_DIR}/route_session_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LabSession.h ${CMAKE_CURRENT_LIST_DIR}/LabSession.cpp)
target_link_libraries(quorvel-route-session-driver PRIVATE quorvel_composition quorvel_relays quorvel_settings Qt6::Network)
target_include_directories(quorvel-route-session-driver PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/core)
quorvel_warnings(quorvel-route-session-driver)

quorvel_qt_test(tst_route_netns
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_route_netns.cpp ${CMAKE_CURRENT_LIST_DIR}/LabWindowEnvironment.h
        ${CMAKE_CURRENT_LIST_DIR}/LabSession.h ${CMAKE_CURRENT_LIST_DIR}/LabSession.cpp
    LIBS quorvel_composition quorvel_relays quorvel_settings quorvel_route_lab platform_elevated Qt6::Network
    LABELS "netns;root")
target_include_directories(tst_route_netns PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/core
    ${CMAKE_SOURCE_DIR}/tests/helper/netns)
target_compile_definitions(tst_route_netns PRIVATE
    QUORVEL_APP_FOLDER="$<TARGET_FILE_DIR:quorvel>"
    QUORVEL_GAME_STANDIN="$<TARGET_FILE:quorvel-game-standin>"
    QUORVEL_ROUTE_DRIVER="$<TARGET_FILE:quorvel-route-session-driver>"
    QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
    QUORVEL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(tst_route_netns sluicer sluicer-launch quorvel-game-standin quorvel-route-session-driver
    quorvel_entry_harness)
# Its game is a profile's: live detection tests must not run beside it.
# Not registered in the sanitized build (tests/app/SanitizedTests.cmake).
if(TEST tst_route_netns)
    set_tests_properties(tst_route_netns PROPERTIES RESOURCE_LOCK live_game_processes TIMEOUT 300)
endif()

quorvel_shares_root_session(tst_route_netns)
