# sluicer's whole data path in network namespaces of the test's own: the real
# program as root on a game host, the stand-in application as its parent, a
# router, the relay stand-ins and a game server on benchmarking addresses.
# Root (CI runs the suite as root).
set(netns_dir ${CMAKE_CURRENT_LIST_DIR})

# The game, and under another name a stranger: one small UDP and TCP program.
add_executable(quorvel-game-standin ${netns_dir}/GameStandIn.cpp)
quorvel_strict_warnings(quorvel-game-standin)

quorvel_gtest(helper_sluicer_netns_test
    SOURCES ${netns_dir}/SluicerUdpPathTest.cpp ${netns_dir}/SluicerTcpPathTest.cpp ${netns_dir}/DataPathFixture.h
        ${netns_dir}/GameNetwork.h ${netns_dir}/GameServer.h ${netns_dir}/SluicerProcesses.h
    LIBS platform_elevated quorvel_relay_double quorvel_test_system LABELS netns)
target_include_directories(helper_sluicer_netns_test PRIVATE ${netns_dir})
target_compile_definitions(helper_sluicer_netns_test PRIVATE
    SLUICER="$<TARGET_FILE:sluicer>" STAND_IN_APP="$<TARGET_FILE:quorvel-stand-in-app>"
    GAME_STAND_IN="$<TARGET_FILE:quorvel-game-standin>")
add_dependencies(helper_sluicer_netns_test sluicer quorvel-stand-in-app quorvel-game-standin)
