# Keystroke to result in GameFilter over 4000 and 40000 catalogue rows.
# Google Benchmark; `ctest -L bench -R games_filter`.
find_package(benchmark REQUIRED)
add_executable(bench_games_filter ${CMAKE_CURRENT_LIST_DIR}/games_filter_bench.cpp)
target_link_libraries(bench_games_filter PRIVATE quorvel_app_doubles)
target_link_libraries(bench_games_filter PRIVATE quorvel_common quorvel_games benchmark::benchmark Qt6::Core)
quorvel_warnings(bench_games_filter)
add_test(NAME bench_games_filter COMMAND bench_games_filter --benchmark_min_time=0.5)
set_tests_properties(bench_games_filter PROPERTIES LABELS bench TIMEOUT 600)
