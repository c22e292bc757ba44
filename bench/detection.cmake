# The detection scan over 500 processes: against a fake process list (the
# detector's own work) and against the live /proc walk, topped up with idle
# processes to 500. Google Benchmark; `ctest -L bench -R detection`.
find_package(benchmark REQUIRED)
add_executable(bench_detection ${CMAKE_CURRENT_LIST_DIR}/detection_bench.cpp)
target_include_directories(bench_detection PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(bench_detection PRIVATE quorvel_games platform_processes benchmark::benchmark Qt6::Core)
quorvel_warnings(bench_detection)
add_test(NAME bench_detection COMMAND bench_detection --benchmark_min_time=0.5)
set_tests_properties(bench_detection PROPERTIES LABELS bench TIMEOUT 600)
