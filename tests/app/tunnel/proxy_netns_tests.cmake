# End to end in network namespaces (root): the proxy host as sluicer's parent
# on the game host, the real sluicer, the relay stand-in's stream and the game
# server's echo port.
quorvel_gtest(app_tunnel_proxy_netns_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProxyEndToEndTest.cpp
    LIBS platform_elevated quorvel_game_network LABELS netns)
target_include_directories(app_tunnel_proxy_netns_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/helper/netns)
target_compile_definitions(app_tunnel_proxy_netns_test PRIVATE
    SLUICER="$<TARGET_FILE:sluicer>" STAND_IN_APP="$<TARGET_FILE:quorvel-proxy-host>"
    GAME_STAND_IN="$<TARGET_FILE:quorvel-game-standin>")
add_dependencies(app_tunnel_proxy_netns_test sluicer quorvel-proxy-host quorvel-game-standin)
