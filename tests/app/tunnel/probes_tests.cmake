# The latency probes on loopback, and in network namespaces of the test's own
# against hosts that answer, ignore, refuse or report errors (root).
quorvel_qt_test(tst_latencyprobes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_latencyprobes.cpp
    LIBS quorvel_tunnel Qt6::Network)

quorvel_qt_test(tst_latencyprobes_netns
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_latencyprobes_netns.cpp
    LIBS quorvel_tunnel quorvel_test_system LABELS netns)
