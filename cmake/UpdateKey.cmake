# The public key that update manifests must be signed with, built into the
# program and never changed at run time: standard base64 of the 65-byte
# uncompressed P-256 point. A build without one refuses every manifest.
#
# A test build without a key pins a test key pair instead, made once into the
# build folder by the manifest signer script (python3-cryptography); its
# private half stays there, for the service stand-in to sign with.
set(QUORVEL_UPDATE_KEY "" CACHE STRING "Built-in update manifest key (base64 of the uncompressed P-256 point)")
set(QUORVEL_TEST_UPDATE_KEYS "${CMAKE_BINARY_DIR}/update-keys")
set(QUORVEL_MANIFEST_SIGNER "${CMAKE_SOURCE_DIR}/tests/doubles/updates/manifest_signer.py")

set(QUORVEL_PINNED_UPDATE_KEY "${QUORVEL_UPDATE_KEY}")
if(QUORVEL_BUILD_TESTS AND QUORVEL_PINNED_UPDATE_KEY STREQUAL "")
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    file(MAKE_DIRECTORY "${QUORVEL_TEST_UPDATE_KEYS}")
    execute_process(
        COMMAND "${Python3_EXECUTABLE}" "${QUORVEL_MANIFEST_SIGNER}" keygen "${QUORVEL_TEST_UPDATE_KEYS}"
        RESULT_VARIABLE keygenResult)
    if(NOT keygenResult EQUAL 0)
        message(FATAL_ERROR "The test update key could not be made (python3-cryptography missing?)")
    endif()
    file(READ "${QUORVEL_TEST_UPDATE_KEYS}/update-key.b64" QUORVEL_PINNED_UPDATE_KEY)
    string(STRIP "${QUORVEL_PINNED_UPDATE_KEY}" QUORVEL_PINNED_UPDATE_KEY)
    message(STATUS "Update manifests: the test key of ${QUORVEL_TEST_UPDATE_KEYS} is pinned")
endif()
