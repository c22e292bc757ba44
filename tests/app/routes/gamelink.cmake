# The running game's connections and direct latency: the probe job's order and
# the probes on loopback, and GameLink's ticks over fake process and TCP
# sources with probes the test answers.
quorvel_qt_test(tst_directprobes SOURCES tst_directprobes.cpp LIBS quorvel_routes Qt6::Network)
quorvel_qt_test(tst_gamelink SOURCES tst_gamelink.cpp LIBS quorvel_routes)
