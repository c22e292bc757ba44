# The game boost with the calming step and its restore over a process table
# topped up to 500 (only the benchmark's own children are changed), and the
# clean-up's measure and clean of a 100k-file tree beside du -s and find
# -delete on the same tree. Google Benchmark; `ctest -L bench -R boost`.
find_package(benchmark REQUIRED)
add_executable(bench_boost ${CMAKE_CURRENT_LIST_DIR}/boost_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/ProcessFiller.h)
target_include_directories(bench_boost PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_boost PRIVATE quorvel_boost platform_boost platform_processes benchmark::benchmark Qt6::Core)
quorvel_warnings(bench_boost)
add_test(NAME bench_boost COMMAND bench_boost --benchmark_min_time=0.5)
set_tests_properties(bench_boost PROPERTIES LABELS bench TIMEOUT 900)
