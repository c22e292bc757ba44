# Warnings per target, so third-party code keeps its own flags.
function(quorvel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
endfunction()

# The Qt-free layers handle bytes and lengths from outside: narrowing must be explicit there.
function(quorvel_strict_warnings target)
    quorvel_warnings(${target})
    target_compile_options(${target} PRIVATE -Wconversion -Wsign-conversion -Wold-style-cast -Wcast-align)
endfunction()
