# The forwarder that relays the frame engine's redirected TCP connections to
# the proxy, on loopback with a stand-in proxy.
quorvel_gtest(helper_tcp_forwarder_test SOURCES tcp/TcpForwarderTest.cpp LIBS sluicer_core LABELS unit)
target_include_directories(helper_tcp_forwarder_test PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform)
