# The whole window walked through as a player would, in the route lab's
# network namespaces (root): the entry harness as the application beside the
# real sluicer, the service and relay stand-ins, the game stand-in named like
# a profile's game. Screenshots of every step land in build/screenshots.
quorvel_qt_test(tst_window_tour
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_window_tour.cpp ${CMAKE_CURRENT_LIST_DIR}/TourWindow.h
        ${CMAKE_CURRENT_LIST_DIR}/LabWindowEnvironment.h
    LIBS quorvel_route_lab Qt6::Network Qt6::Gui
    LABELS "netns;root;e2e")
target_include_directories(tst_window_tour PRIVATE ${CMAKE_SOURCE_DIR}/tests/app/core
    ${CMAKE_SOURCE_DIR}/tests/helper/netns)
target_compile_definitions(tst_window_tour PRIVATE
    QUORVEL_APP_FOLDER="$<TARGET_FILE_DIR:quorvel>"
    QUORVEL_GAME_STANDIN="$<TARGET_FILE:quorvel-game-standin>"
    QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
    QUORVEL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
add_dependencies(tst_window_tour sluicer quorvel-game-standin quorvel_entry_harness)
# Its game is a profile's: live detection tests must not run beside it.
# Not registered in the sanitized build (tests/app/SanitizedTests.cmake).
if(TEST tst_window_tour)
    set_tests_properties(tst_window_tour PROPERTIES RESOURCE_LOCK live_game_processes TIMEOUT 300)
endif()

quorvel_shares_root_session(tst_window_tour)
# It types into its window, as the QML suites do.
if(TEST tst_window_tour)
    set_property(TEST tst_window_tour APPEND PROPERTY RESOURCE_LOCK keyboard_focus)
endif()
