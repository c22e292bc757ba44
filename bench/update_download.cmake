# An installer download of 400 MiB over loopback through the update
# controller: total time, the GUI thread's longest stall, and the hash from
# disk against openssl and sha256sum over the same file. `ctest -L bench -R update`.
if(TARGET quorvel_update_double)
    qt_add_executable(bench_update_download ${CMAKE_CURRENT_LIST_DIR}/update_download_bench.cpp)
    target_link_libraries(bench_update_download PRIVATE quorvel_settings quorvel_updates quorvel_update_double quorvel_service_double
        Qt6::Network)
    quorvel_warnings(bench_update_download)
    add_test(NAME bench_update_download COMMAND bench_update_download)
    set_tests_properties(bench_update_download PROPERTIES LABELS bench TIMEOUT 600 RUN_SERIAL TRUE)
endif()
