# Game regions: keys, labels in every shipped language, the place-name
# normaliser and the choice of a region from a relay's city and country.
quorvel_qt_test(tst_gameregions
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gameregions.cpp
    LIBS quorvel_gameserver quorvel_i18n)
target_include_directories(tst_gameregions PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
