# One GameLink tick on the GUI thread with the live process walk and TCP
# table: the game (this program, run again under a profile game's name)
# among 500 processes, holding 1000 sockets. Google Benchmark;
# `ctest -L bench -R game_link`.
find_package(benchmark REQUIRED)
add_executable(bench_game_link ${CMAKE_CURRENT_LIST_DIR}/game_link_bench.cpp)
target_include_directories(bench_game_link PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_game_link PRIVATE quorvel_common quorvel_gameserver platform_processes benchmark::benchmark
    Qt6::Core)
quorvel_warnings(bench_game_link)
add_test(NAME bench_game_link COMMAND bench_game_link --benchmark_min_time=0.5)
set_tests_properties(bench_game_link PROPERTIES LABELS bench TIMEOUT 600)
