# sluicer's whole data path in network namespaces of the test's own: the real
# program as root on a game host, the stand-in application as its parent, a
# router, the relay stand-ins and a game server on benchmarking addresses (the
# route lab's network; the game is its game stand-in).
# Root (CI runs the suite as root).
set(netns_dir ${CMAKE_CURRENT_LIST_DIR})

quorvel_gtest(helper_sluicer_netns_test
    SOURCES ${netns_dir}/SluicerUdpPathTest.cpp ${netns_dir}/SluicerTcpPathTest.cpp
        ${netns_dir}/SluicerOtherAccountTest.cpp ${netns_dir}/DataPathFixture.h
        ${netns_dir}/SluicerProcesses.h
    LIBS platform_elevated platform_divert quorvel_game_network LABELS netns)
target_include_directories(helper_sluicer_netns_test PRIVATE ${netns_dir})
target_compile_definitions(helper_sluicer_netns_test PRIVATE
    SLUICER="$<TARGET_FILE:sluicer>" STAND_IN_APP="$<TARGET_FILE:quorvel-stand-in-app>"
    GAME_STAND_IN="$<TARGET_FILE:quorvel-game-standin>")
add_dependencies(helper_sluicer_netns_test sluicer quorvel-stand-in-app quorvel-game-standin)
