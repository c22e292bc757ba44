# The divert layer: the filter subset and its rules, checksums and the piped
# command runner as unit tests; capture, verdicts, injection and the sweep
# against the real kernel in network namespaces of the test's own (root).
quorvel_gtest(platform_divert_filter_test SOURCES DivertFilterTest.cpp PacketChecksumsTest.cpp LIBS quorvel_platform)
quorvel_gtest(platform_divert_layer_test SOURCES DivertLayerTest.cpp NetworkNamespaces.h
    LIBS quorvel_platform LABELS netns)
