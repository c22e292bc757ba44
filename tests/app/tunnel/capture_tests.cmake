# The pieces of sluicer's start and watch that need no process.
quorvel_qt_test(tst_capturepieces
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capturepieces.cpp
    LIBS quorvel_sluicer)

# The controller against the fake sluicer, started directly or through the
# recording elevation tool and the real launcher, in a throw-away home.
quorvel_qt_test(tst_capturecontroller
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_capturecontroller.cpp ${CMAKE_CURRENT_LIST_DIR}/CaptureRig.h
    LIBS quorvel_service quorvel_sluicer quorvel_test_system Qt6::Network
    LABELS integration)
target_compile_definitions(tst_capturecontroller PRIVATE
    FAKE_SLUICER="$<TARGET_FILE:quorvel-fake-sluicer>" FAKE_ELEVATION="$<TARGET_FILE:quorvel-fake-elevation>"
    SLUICER_LAUNCH="$<TARGET_FILE:sluicer-launch>")
add_dependencies(tst_capturecontroller quorvel-fake-sluicer quorvel-fake-elevation sluicer-launch)
