# The route session's figures at each ping sample: one sample and the reads
# the page makes of the derived figures, at the session's full 14400 samples.
# Google Benchmark; `ctest -L bench -R session`.
find_package(benchmark REQUIRED)
add_executable(bench_session_statistics ${CMAKE_CURRENT_LIST_DIR}/session_statistics_bench.cpp)
target_link_libraries(bench_session_statistics PRIVATE quorvel_session benchmark::benchmark)
quorvel_warnings(bench_session_statistics)
add_test(NAME bench_session_statistics COMMAND bench_session_statistics --benchmark_min_time=0.5)
set_tests_properties(bench_session_statistics PROPERTIES LABELS bench TIMEOUT 600)
