# Catalogue, search, filter, quick access, the search-text normaliser,
# countries and region labels. Fixture catalogues are written by the tests.
quorvel_qt_test(tst_searchtext
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_searchtext.cpp
    LIBS quorvel_games)

quorvel_qt_test(tst_countries
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_countries.cpp
    LIBS quorvel_games quorvel_i18n quorvel_app_doubles)

quorvel_qt_test(tst_gamesearch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gamesearch.cpp
    LIBS quorvel_games quorvel_app_doubles)

quorvel_qt_test(tst_gamemodel
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gamemodel.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ServiceRig.h
    LIBS quorvel_games quorvel_service quorvel_settings quorvel_service_double Qt6::Network quorvel_app_doubles)

quorvel_qt_test(tst_quickaccess
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_quickaccess.cpp
    LIBS quorvel_games quorvel_settings quorvel_app_doubles)

quorvel_qt_test(tst_gamefilter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gamefilter.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ServiceRig.h
    LIBS quorvel_games quorvel_service quorvel_settings quorvel_service_double Qt6::Network quorvel_app_doubles)

quorvel_qt_test(tst_gameassets
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gameassets.cpp
    LIBS quorvel_games Qt6::Gui)
# Not registered in the sanitized build (tests/app/SanitizedTests.cmake).
if(TEST tst_gameassets)
    set_tests_properties(tst_gameassets PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()

# Asking the team for a missing game, against the stand-in's suggestion inbox.
quorvel_qt_test(tst_gamesuggestions
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_gamesuggestions.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ServiceRig.h
    LIBS quorvel_games quorvel_service quorvel_settings quorvel_service_double Qt6::Network quorvel_app_doubles)
