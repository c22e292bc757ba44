# The relay stream's frames: sealFrame and openFrame at 64, 1400 and 16385
# bytes beside OpenSSL's own AES-256-GCM. Google Benchmark;
# `ctest -L bench -R stream`.
find_package(benchmark REQUIRED)
find_package(OpenSSL 3 REQUIRED)
add_executable(bench_stream ${CMAKE_CURRENT_LIST_DIR}/stream_bench.cpp)
target_link_libraries(bench_stream PRIVATE quorvel_relaystream OpenSSL::Crypto benchmark::benchmark)
quorvel_warnings(bench_stream)
add_test(NAME bench_stream COMMAND bench_stream --benchmark_min_time=0.5)
set_tests_properties(bench_stream PROPERTIES LABELS bench TIMEOUT 600)
