# libFuzzer targets over sluicer's libraries. The project is built by GCC,
# whose objects carry no coverage for libFuzzer, so each library a target
# needs is compiled a second time by clang, instrumented, from the library's
# own SOURCES: the lists stay where they are written, once.
#
#   quorvel_fuzz_target(<name> SOURCE <file.cpp> LIBS <targets> SEEDS <folder> [MAX_LEN <bytes>])
#
# builds <name> and adds the test <name>_fuzz (label fuzz), a few seconds of
# fuzzing from the seeds; new inputs go to the build tree, the seeds stay as
# they are. scripts/fuzz.sh runs the same programs for longer.
#
#   quorvel_fuzz_units_target(<name> SOURCE <file.cpp> UNITS <files> FROM <target> [LIBS <targets>]
#       SEEDS <folder> [MAX_LEN <bytes>])
#
# does the same for parsers inside the application's libraries, whose other
# sources need moc or the GUI: only the chosen UNITS (paths below the source
# tree) are compiled by clang, with the include paths and definitions of FROM,
# the library they belong to. LIBS names what the units need besides
# (Qt6::Core, linked uninstrumented, or another library, compiled whole).

set(QUORVEL_FUZZ_FLAGS -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
    -fno-sanitize-recover=undefined)
set(QUORVEL_FUZZ_OBJECTS ${CMAKE_BINARY_DIR}/fuzz-objects)

# The include flags a library's own sources compile with, usage requirements
# of what it links included.
function(quorvel_fuzz_include_flags out target)
    set(${out} "-I$<JOIN:$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>" PARENT_SCOPE)
endfunction()

# The instrumented objects of one library, made once however many targets use it.
function(quorvel_fuzz_objects out target)
    get_property(done GLOBAL PROPERTY quorvel_fuzz_objects_${target} SET)
    if(done)
        get_property(objects GLOBAL PROPERTY quorvel_fuzz_objects_${target})
        set(${out} ${objects} PARENT_SCOPE)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    quorvel_fuzz_include_flags(includes ${target})
    set(objects)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
        get_filename_component(stem ${source} NAME_WE)
        set(object ${QUORVEL_FUZZ_OBJECTS}/${target}/${stem}.o)
        add_custom_command(OUTPUT ${object}
            COMMAND ${QUORVEL_FUZZ_CXX} ${QUORVEL_FUZZ_FLAGS} -fsanitize=fuzzer-no-link ${includes}
                -MD -MF ${object}.d -c ${path} -o ${object}
            DEPENDS ${path}
            DEPFILE ${object}.d
            COMMAND_EXPAND_LISTS
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    set_property(GLOBAL PROPERTY quorvel_fuzz_objects_${target} ${objects})
    set(${out} ${objects} PARENT_SCOPE)
endfunction()

# The instrumented object of one chosen source of `target`, made once.
function(quorvel_fuzz_unit out target unit)
    cmake_path(ABSOLUTE_PATH unit BASE_DIRECTORY ${CMAKE_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    set(object ${QUORVEL_FUZZ_OBJECTS}/units/${relative}.o)
    get_property(done GLOBAL PROPERTY quorvel_fuzz_unit_${relative} SET)
    if(NOT done)
        quorvel_fuzz_include_flags(includes ${target})
        # The library's own definitions (a built-in setting a unit reads).
        set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
        set(defines "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},$<SEMICOLON>-D>>")
        # Qt's headers insist on position-independent code.
        add_custom_command(OUTPUT ${object}
            COMMAND ${QUORVEL_FUZZ_CXX} ${QUORVEL_FUZZ_FLAGS} -fPIC -fsanitize=fuzzer-no-link ${includes} ${defines}
                -MD -MF ${object}.d -c ${path} -o ${object}
            DEPENDS ${path}
            DEPFILE ${object}.d
            COMMAND_EXPAND_LISTS
            VERBATIM)
        set_property(GLOBAL PROPERTY quorvel_fuzz_unit_${relative} ${object})
    endif()
    set(${out} ${object} PARENT_SCOPE)
endfunction()

# `targets` and everything they link, the project's own libraries in `own`,
# the link inputs of imported ones in `external`.
function(quorvel_fuzz_closure own external)
    set(pending ${ARGN})
    set(seen)
    set(libraries)
    set(inputs)
    while(pending)
        list(POP_FRONT pending target)
        if(target IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${target})
        if(NOT TARGET ${target})
            list(APPEND inputs ${target})
            continue()
        endif()
        get_target_property(imported ${target} IMPORTED)
        get_target_property(type ${target} TYPE)
        if(imported)
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                list(APPEND inputs $<TARGET_FILE:${target}>)
            endif()
            get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
        else()
            if(type STREQUAL "STATIC_LIBRARY")
                list(APPEND libraries ${target})
                get_target_property(links ${target} LINK_LIBRARIES)
            else()
                get_target_property(links ${target} INTERFACE_LINK_LIBRARIES)
            endif()
        endif()
        foreach(link IN LISTS links)
            # A pkg-config module imported in another folder is not visible
            # here; the link line it stands for is, in the folder that used it.
            if(link MATCHES "^PkgConfig::(.+)$" AND NOT TARGET ${link})
                get_target_property(folder ${target} SOURCE_DIR)
                get_directory_property(module DIRECTORY ${folder} DEFINITION ${CMAKE_MATCH_1}_LINK_LIBRARIES)
                list(APPEND inputs ${module})
            elseif(link)
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${own} ${libraries} PARENT_SCOPE)
    set(${external} ${inputs} PARENT_SCOPE)
endfunction()

# Deferred to the end of the project: the doubles a target links may be
# defined after the folder that asks for it.
function(quorvel_fuzz_target name)
    quorvel_fuzz_units_target(${name} ${ARGN})
endfunction()

function(quorvel_fuzz_units_target name)
    cmake_parse_arguments(F "" "SOURCE;SEEDS;MAX_LEN;FROM" "LIBS;UNITS" ${ARGN})
    if(NOT F_MAX_LEN)
        set(F_MAX_LEN 4096)
    endif()
    cmake_path(ABSOLUTE_PATH F_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE source)
    cmake_path(ABSOLUTE_PATH F_SEEDS BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE seeds)
    string(JOIN "," units ${F_UNITS})
    # A deferred call reads its variables when it runs: spell the values now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL quorvel_fuzz_program
        [[${name}]] [[${source}]] [[${seeds}]] ${F_MAX_LEN} [[${CMAKE_CURRENT_BINARY_DIR}]] [[${F_FROM}]]
        [[${units}]] ${F_LIBS})")
endfunction()

# `from` and `units` (comma-separated) are empty for a target of whole libraries.
function(quorvel_fuzz_program name source seeds max_len binary_dir from units)
    set(QUORVEL_FUZZ_FLAGS -std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
        -fno-sanitize-recover=undefined)
    set(QUORVEL_FUZZ_OBJECTS ${CMAKE_BINARY_DIR}/fuzz-objects)
    # The libraries' imported dependencies, visible only where they were found.
    find_package(OpenSSL 3 REQUIRED)
    find_package(Threads REQUIRED)
    set(libs ${ARGN})
    set(objects)
    if(from)
        # Only the chosen units of the library: what they need besides is in LIBS.
        string(REPLACE "," ";" units "${units}")
        foreach(unit IN LISTS units)
            quorvel_fuzz_unit(object ${from} ${unit})
            list(APPEND objects ${object})
        endforeach()
    endif()
    quorvel_fuzz_closure(libraries externals ${libs})
    foreach(library IN LISTS libraries)
        quorvel_fuzz_objects(library_objects ${library})
        list(APPEND objects ${library_objects})
    endforeach()
    set(includes)
    foreach(library IN LISTS from ARGN)
        quorvel_fuzz_include_flags(library_includes ${library})
        list(APPEND includes ${library_includes})
    endforeach()
    set(program ${binary_dir}/${name})
    add_custom_command(OUTPUT ${program}
        COMMAND ${QUORVEL_FUZZ_CXX} ${QUORVEL_FUZZ_FLAGS} -fsanitize=fuzzer ${includes} -MD -MF ${program}.d
            ${source} ${objects} ${externals} -pthread -o ${program}
        DEPENDS ${source} ${objects}
        DEPFILE ${program}.d
        COMMENT "Building the fuzz target ${name} with clang"
        COMMAND_EXPAND_LISTS
        VERBATIM)
    add_custom_target(${name}_build ALL DEPENDS ${program})
    set(corpus ${binary_dir}/fuzz-corpus/${name})
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${name}_fuzz
        COMMAND ${program} -max_total_time=5 -max_len=${max_len} -rss_limit_mb=2048 ${corpus} ${seeds})
    set_tests_properties(${name}_fuzz PROPERTIES LABELS fuzz TIMEOUT 120)
endfunction()
