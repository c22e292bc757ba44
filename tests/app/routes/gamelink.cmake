# The running game's connections and direct latency: the probe job's order and
# the probes on loopback, and GameLink's ticks over fake process and TCP
# sources with probes the test answers.
quorvel_qt_test(tst_directprobes SOURCES tst_directprobes.cpp LIBS quorvel_gameserver quorvel_test_system Qt6::Network)
quorvel_qt_test(tst_gamelink SOURCES tst_gamelink.cpp LIBS quorvel_games quorvel_gameserver quorvel_service)

# The direct probes against hosts in network namespaces of the test's own
# (root): refused and silent addresses, an echo peer, the job's fallback.
quorvel_qt_test(tst_directprobes_netns SOURCES tst_directprobes_netns.cpp
    LIBS quorvel_gameserver quorvel_test_system LABELS netns)
