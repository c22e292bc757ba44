# Profiles, detection and the Steam library. The detector runs against fake
# process lists and against copies of a system program named like games
# (tests/doubles/system/SpawnedProgram.h); the Steam scan against folders it builds
# in a temporary folder, with the registry stand-ins in a settings sandbox.
quorvel_qt_test(tst_gameprofiles
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gameprofiles.cpp
    LIBS quorvel_games)

quorvel_qt_test(tst_steamlibrary
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_steamlibrary.cpp
    LIBS quorvel_games quorvel_app_doubles quorvel_test_system)

quorvel_qt_test(tst_gamedetector
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gamedetector.cpp
    LIBS quorvel_games)
target_link_libraries(tst_gamedetector PRIVATE quorvel_test_system)
# Its live scan sees the machine's processes: never beside a test that runs a
# stand-in game of its own.
set_tests_properties(tst_gamedetector PROPERTIES RESOURCE_LOCK live_game_processes)

# The detector against the real catalogue: reported names are catalogue rows.
quorvel_qt_test(tst_detectorcatalogue
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_detectorcatalogue.cpp
    LIBS quorvel_games quorvel_app_doubles)
