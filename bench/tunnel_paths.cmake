# sluicer's data path against wireguard-go over one topology of network
# namespaces: one-way added latency at 128 Hz (100 and 1200 byte payloads) and
# the highest loss-free rate, for the direct path, the exit relay alone, the
# exit relay with two entries, the exit relay through the frame engine, and
# wireguard-go, and the floor of each sluicer path (programs that only pass
# the datagrams on); then the datagrams lost when sluicer is killed outright. Root;
# one script builds the namespaces, runs every path and tears everything down.
# `ctest -L bench -R tunnel_paths`.
if(TARGET quorvel_relay_double)
    add_executable(bench_tunnel_paths_probe ${CMAKE_CURRENT_LIST_DIR}/tunnel_paths_probe.cpp)
    target_link_libraries(bench_tunnel_paths_probe PRIVATE Threads::Threads)
    quorvel_warnings(bench_tunnel_paths_probe)
    add_executable(bench_tunnel_paths_node ${CMAKE_CURRENT_LIST_DIR}/tunnel_paths_node.cpp)
    target_link_libraries(bench_tunnel_paths_node PRIVATE quorvel_relay_double)
    quorvel_warnings(bench_tunnel_paths_node)
    # The floor: forwarders and relays that only pass the datagrams on.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(QUORVEL_BENCH_QUEUE REQUIRED IMPORTED_TARGET libnetfilter_queue)
    add_executable(bench_tunnel_paths_floor ${CMAKE_CURRENT_LIST_DIR}/tunnel_paths_floor.cpp)
    target_link_libraries(bench_tunnel_paths_floor PRIVATE PkgConfig::QUORVEL_BENCH_QUEUE)
    quorvel_warnings(bench_tunnel_paths_floor)
    add_test(NAME bench_tunnel_paths
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tunnel_paths.sh
            --sluicer $<TARGET_FILE:sluicer>
            --probe $<TARGET_FILE:bench_tunnel_paths_probe>
            --node $<TARGET_FILE:bench_tunnel_paths_node>
            --floor $<TARGET_FILE:bench_tunnel_paths_floor>)
    set_tests_properties(bench_tunnel_paths PROPERTIES LABELS bench TIMEOUT 900 RUN_SERIAL TRUE)
endif()
