# The relay stream protocol: handshake and frames against known answers made by
# stream_vectors/make_vectors.py with python3-cryptography, and the tampering
# a hostile relay can do. Pure functions over buffers; nothing reaches the
# network.
quorvel_qt_test(tst_streamprotocol
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_streamprotocol.cpp
    LIBS quorvel_common quorvel_relaystream)
target_compile_definitions(tst_streamprotocol PRIVATE
    STREAM_VECTORS_FILE="${CMAKE_CURRENT_LIST_DIR}/stream_vectors/stream_vectors.txt")
