# The relay tunnel's per-packet costs (seal and open at 64, 200 and 1400 bytes,
# exit and wrapped, beside OpenSSL's own GCM; seal and open again with the
# caches evicted before each call, as at a game's packet rate), the replay
# check, the top-server pick and StatLine formatting. Google Benchmark;
# `ctest -L bench -R tunnel`.
find_package(benchmark REQUIRED)
find_package(OpenSSL 3 REQUIRED)
add_executable(bench_tunnel ${CMAKE_CURRENT_LIST_DIR}/tunnel_bench.cpp)
target_link_libraries(bench_tunnel PRIVATE sluicer_run OpenSSL::Crypto benchmark::benchmark)
quorvel_warnings(bench_tunnel)
add_test(NAME bench_tunnel COMMAND bench_tunnel --benchmark_min_time=0.5)
set_tests_properties(bench_tunnel PROPERTIES LABELS bench TIMEOUT 600)
