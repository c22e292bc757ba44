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

# A program for players (not a development build) is signed for by a release
# key given explicitly, never by a key made here.
if(NOT QUORVEL_DEVELOPMENT_BUILD)
    string(LENGTH "${QUORVEL_UPDATE_KEY}" keyLength)
    if(NOT keyLength EQUAL 88 OR NOT QUORVEL_UPDATE_KEY MATCHES "^B[A-P][A-Za-z0-9+/]+=$")
        message(FATAL_ERROR "A build that is not a development build needs the release's update key: "
            "-DQUORVEL_UPDATE_KEY=<standard base64 of the 65-byte uncompressed P-256 public point>")
    endif()
endif()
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
