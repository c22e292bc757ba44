# The latency probes on loopback, and in network namespaces of the test's own
# against hosts that answer, ignore, refuse or report errors (root).
quorvel_qt_test(tst_latencyprobes
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_latencyprobes.cpp
    LIBS quorvel_latency Qt6::Network)

quorvel_qt_test(tst_latencyprobes_netns
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_latencyprobes_netns.cpp
    LIBS quorvel_latency quorvel_test_system LABELS netns)

# The ping engine: its choice between echo and connect over scripted
# outcomes, and its sampling threads with injected probes.
quorvel_qt_test(tst_pingmoderule
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pingmoderule.cpp
    LIBS quorvel_latency)

quorvel_qt_test(tst_pingengine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_pingengine.cpp ${CMAKE_CURRENT_LIST_DIR}/ProbeDesk.h
    LIBS quorvel_latency)
