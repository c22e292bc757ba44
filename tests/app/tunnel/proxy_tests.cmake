# The proxy up to the relay's handshake, with a scripted query server.
quorvel_qt_test(tst_gametcpproxy
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gametcpproxy.cpp ${CMAKE_CURRENT_LIST_DIR}/ProxyBench.h
    LIBS quorvel_tcpproxy quorvel_tickets quorvel_query_server_double)

# The proxy with its streams against the relay stand-in's stream side.
quorvel_qt_test(tst_gametcpproxy_stream
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gametcpproxy_stream.cpp ${CMAKE_CURRENT_LIST_DIR}/ProxyBench.h
    LIBS quorvel_tcpproxy quorvel_tickets quorvel_query_server_double quorvel_relay_double)

# Only a query server of root's is asked; the stand-in runs under another
# account too, which takes root.
quorvel_qt_test(tst_gametcpproxy_queryowner
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gametcpproxy_queryowner.cpp ${CMAKE_CURRENT_LIST_DIR}/ProxyBench.h
    LIBS quorvel_tcpproxy quorvel_tickets quorvel_query_server_double LABELS "integration;root")

# The application's pipe and TCP proxy as sluicer's parent on a game host.
qt_add_executable(quorvel-proxy-host ${CMAKE_CURRENT_LIST_DIR}/ProxyHost.cpp)
target_link_libraries(quorvel-proxy-host PRIVATE quorvel_sluicer quorvel_tcpproxy quorvel_tickets Qt6::Network)
quorvel_warnings(quorvel-proxy-host)

# The proxy end to end with the real sluicer in network namespaces.
include(${CMAKE_CURRENT_LIST_DIR}/proxy_netns_tests.cmake OPTIONAL)
