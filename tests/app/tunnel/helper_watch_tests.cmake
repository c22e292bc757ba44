# The watch over sluicer's run files, on a clock and a timer the tests move
# themselves, against files written in a temporary folder; the helper texts
# in the three languages.
quorvel_qt_test(tst_helpertexts
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helpertexts.cpp
    LIBS quorvel_sluicer quorvel_i18n)
target_include_directories(tst_helpertexts PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)

quorvel_qt_test(tst_runfile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_runfile.cpp ${CMAKE_CURRENT_LIST_DIR}/RunFolderFixture.h
    LIBS quorvel_sluicer)

quorvel_qt_test(tst_helperwatch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_helperwatch.cpp ${CMAKE_CURRENT_LIST_DIR}/RunFolderFixture.h
    LIBS quorvel_sluicer)
