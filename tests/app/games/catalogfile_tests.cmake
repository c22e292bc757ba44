# Integrity of the shipped catalogue data file (format, unique ids and names,
# image addresses). Reads the file from the source tree, not from resources.
quorvel_qt_test(tst_catalogfile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_catalogfile.cpp)
target_compile_definitions(tst_catalogfile PRIVATE
    QUORVEL_CATALOG_FILE="${PROJECT_SOURCE_DIR}/assets/games-catalog.json")
