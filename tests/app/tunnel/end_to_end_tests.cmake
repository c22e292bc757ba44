# Tunnel planning end to end: the planning program as the application on a
# game host, the real sluicer as root, relays and a game server, each in a
# network namespace of the test's own (root).
set(netns_dir ${CMAKE_SOURCE_DIR}/tests/helper/netns)

qt_add_executable(quorvel-planning-standin ${CMAKE_CURRENT_LIST_DIR}/PlanningStandIn.cpp)
target_link_libraries(quorvel-planning-standin PRIVATE quorvel_service quorvel_session quorvel_settings quorvel_sluicer quorvel_tickets quorvel_service_double Qt6::Network)
quorvel_warnings(quorvel-planning-standin)

quorvel_gtest(app_tunnel_planning_netns_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PlanningEndToEndTest.cpp
    LIBS platform_elevated quorvel_game_network LABELS netns)
target_include_directories(app_tunnel_planning_netns_test PRIVATE ${netns_dir})
target_compile_definitions(app_tunnel_planning_netns_test PRIVATE
    SLUICER="$<TARGET_FILE:sluicer>" STAND_IN_APP="$<TARGET_FILE:quorvel-stand-in-app>"
    GAME_STAND_IN="$<TARGET_FILE:quorvel-game-standin>"
    PLANNING_STAND_IN="$<TARGET_FILE:quorvel-planning-standin>")
add_dependencies(app_tunnel_planning_netns_test
    sluicer quorvel-stand-in-app quorvel-game-standin quorvel-planning-standin)
