# One static library per source folder, whose headers are included with the
# folder's name ("capture/CaptureEngine.h"). Each library publishes a view of
# its own folder only, so a file can include a folder's headers only when its
# library links that folder's library: a wrong include fails the build.
#
#   quorvel_folder_library(<target> SOURCES ... [USES <targets>] [PRIVATE_USES <targets>])
#
# The Qt-free layers' form: strict warnings, no moc.
function(quorvel_folder_library target)
    cmake_parse_arguments(L "" "" "SOURCES;USES;PRIVATE_USES" ${ARGN})
    add_library(${target} STATIC ${L_SOURCES})
    quorvel_folder_view(${target})
    target_link_libraries(${target} PUBLIC ${L_USES} PRIVATE ${L_PRIVATE_USES})
    quorvel_strict_warnings(${target})
endfunction()

#   quorvel_qt_folder_library(<target> SOURCES ... [USES <targets>] [PRIVATE_USES <targets>])
#
# The application's form: a Qt library (moc, resources) with the application's warnings.
function(quorvel_qt_folder_library target)
    cmake_parse_arguments(L "" "" "SOURCES;USES;PRIVATE_USES" ${ARGN})
    qt_add_library(${target} STATIC ${L_SOURCES})
    quorvel_folder_view(${target})
    target_link_libraries(${target} PUBLIC ${L_USES} PRIVATE ${L_PRIVATE_USES})
    quorvel_warnings(${target})
endfunction()

# The include view of the current folder, published by target: a folder in the
# build tree that holds a link named after the source folder and nothing else.
function(quorvel_folder_view target)
    get_filename_component(folder "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
    set(view "${CMAKE_BINARY_DIR}/include-views/${target}")
    file(MAKE_DIRECTORY "${view}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${view}/${folder}" SYMBOLIC)
    target_include_directories(${target} PUBLIC "${view}")
endfunction()

# A header of a folder that another folder may use without linking the rest of
# it: an interface target whose view holds that one file.
#   quorvel_folder_header(<target> <folder>/<header>)
function(quorvel_folder_header target header)
    set(view "${CMAKE_BINARY_DIR}/include-views/${target}")
    get_filename_component(subfolder "${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${view}/${subfolder}")
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${header}" "${view}/${header}" SYMBOLIC)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${view}")
endfunction()
