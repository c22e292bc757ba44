# The TCP redirect's packet path on a scripted engine, with the real query
# server on loopback.
quorvel_gtest(helper_tcp_redirect_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TcpRedirectTest.cpp LIBS sluicer_core)
target_include_directories(helper_tcp_redirect_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# Its self-test modes, run on the real program.
quorvel_gtest(helper_tcp_self_tests_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TcpSelfTestsTest.cpp LIBS quorvel_platform)
target_include_directories(helper_tcp_self_tests_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(helper_tcp_self_tests_test PRIVATE SLUICER="$<TARGET_FILE:sluicer>")
add_dependencies(helper_tcp_self_tests_test sluicer)
# The packet path on the real divert layer, between a game host and a server
# in network namespaces of the test's own.
quorvel_gtest(helper_tcp_redirect_netns_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/TcpRedirectNetnsTest.cpp
    LIBS sluicer_core LABELS netns)
target_include_directories(helper_tcp_redirect_netns_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/tests/platform)
