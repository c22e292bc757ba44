# The window's start and idle cost with the real entry: the first frame after
# a start, signed out and with a saved session; the application's CPU over a
# minute with a route on in the route lab, shown, minimised and hidden; and
# its memory after every page was shown. Root (an account of its own, the
# lab's namespaces); it starts the lab's game, so run it under the lab's lock:
# `flock /tmp/quorvel-lab.lock ctest -L bench -R window`.
if(TARGET quorvel_route_lab AND TARGET quorvel_entry_harness)
    qt_add_executable(bench_window ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp)
    target_link_libraries(bench_window PRIVATE quorvel_route_lab quorvel_service_double Qt6::Test)
    target_link_libraries(bench_window PRIVATE quorvel_app_doubles)
    target_compile_definitions(bench_window PRIVATE
        QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
        QUORVEL_SLUICER="$<TARGET_FILE:sluicer>"
        QUORVEL_GAME_STANDIN="$<TARGET_FILE:quorvel-game-standin>"
        STANDIN_EXECUTABLE="$<TARGET_FILE:quorvel-service-standin>"
        DEMO_SESSION_EXECUTABLE="$<TARGET_FILE:quorvel-demo-session>")
    add_dependencies(bench_window quorvel_entry_harness sluicer quorvel-game-standin quorvel-service-standin
        quorvel-demo-session)
    quorvel_warnings(bench_window)
    add_test(NAME bench_window COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/on_display.sh $<TARGET_FILE:bench_window>)
    set_tests_properties(bench_window PROPERTIES LABELS bench TIMEOUT 900 RUN_SERIAL TRUE)
endif()
