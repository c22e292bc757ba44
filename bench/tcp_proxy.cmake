# The game TCP proxy on loopback against a direct echo: throughput with one
# session and sixteen, the 64-byte round trip. `ctest -L bench -R tcp_proxy`.
if(TARGET quorvel_relay_double AND TARGET quorvel_query_server_double)
    qt_add_executable(bench_tcp_proxy ${CMAKE_CURRENT_LIST_DIR}/tcp_proxy_bench.cpp)
    target_include_directories(bench_tcp_proxy PRIVATE ${CMAKE_SOURCE_DIR}/tests/helper/netns)
    target_link_libraries(bench_tcp_proxy PRIVATE quorvel_tcpproxy quorvel_relay_double quorvel_query_server_double
        quorvel_test_system)
    quorvel_warnings(bench_tcp_proxy)
    add_test(NAME bench_tcp_proxy COMMAND bench_tcp_proxy)
    set_tests_properties(bench_tcp_proxy PROPERTIES LABELS bench TIMEOUT 600 RUN_SERIAL TRUE)
endif()
