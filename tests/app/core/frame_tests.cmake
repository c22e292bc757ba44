# The program's entry with test doubles: the process-level tests run it.
qt_add_executable(quorvel_entry_harness entry_harness.cpp HarnessOutput.h TourCommands.h TourCommands.cpp
    AccessibilitySweep.h AccessibilitySweep.cpp DesktopOpenRecorder.h DesktopOpenRecorder.cpp)
target_link_libraries(quorvel_entry_harness PRIVATE quorvel_account quorvel_boost quorvel_composition quorvel_diagnostics quorvel_settings quorvel_shell quorvel_sluicer quorvel_updates quorvel_qml quorvel_qmlplugin quorvel_i18n Qt6::Quick Qt6::Test)
quorvel_warnings(quorvel_entry_harness)

set(harness_definitions
    QUORVEL_ENTRY_HARNESS="$<TARGET_FILE:quorvel_entry_harness>"
    QUORVEL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")

quorvel_qt_test(tst_appshell SOURCES tst_appshell.cpp LIBS quorvel_shell Qt6::Gui Qt6::Network)
quorvel_qt_test(tst_loopbackimageaccess SOURCES tst_loopbackimageaccess.cpp LIBS quorvel_shell Qt6::Network)
quorvel_qt_test(tst_quitsignalnotifier SOURCES tst_quitsignalnotifier.cpp LIBS quorvel_shell)
quorvel_qt_test(tst_entry SOURCES tst_entry.cpp HarnessProcess.h LIBS quorvel_shell LABELS integration)
quorvel_qt_test(tst_instance_otheruser SOURCES tst_instance_otheruser.cpp HarnessProcess.h LABELS "integration;root")
quorvel_qt_test(tst_window_screenshot SOURCES tst_window_screenshot.cpp HarnessProcess.h LIBS Qt6::Gui LABELS "e2e;gui")
quorvel_qt_test(tst_window_shell SOURCES tst_window_shell.cpp HarnessProcess.h LABELS "e2e;gui")
foreach(t tst_entry tst_instance_otheruser tst_window_screenshot tst_window_shell)
    target_compile_definitions(${t} PRIVATE ${harness_definitions})
    add_dependencies(${t} quorvel_entry_harness)
endforeach()
quorvel_qt_test(tst_cachednetworkfactory SOURCES tst_cachednetworkfactory.cpp
    LIBS quorvel_shell quorvel_service_double Qt6::Network)
# The report flow on the real window, signed in to the stand-in in the test.
quorvel_qt_test(tst_report_screenshot SOURCES tst_report_screenshot.cpp HarnessProcess.h
    LIBS quorvel_service_double Qt6::Gui LABELS "e2e;gui")
target_compile_definitions(tst_report_screenshot PRIVATE ${harness_definitions})
add_dependencies(tst_report_screenshot quorvel_entry_harness)

quorvel_shares_root_session(tst_entry tst_window_screenshot tst_window_shell tst_report_screenshot)
