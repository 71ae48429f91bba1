# Warnings and sanitizers shared by every target of the project.
add_library(hk_options INTERFACE)
target_compile_options(hk_options INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor
                                            -Wno-unused-parameter)
# clang has no -Wshadow=local; its -Wshadow would also flag members, which the code does not ban.
# The create idiom hides the base init() on purpose: a node is made only with its own arguments.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(hk_options INTERFACE -Wshadow=local)
else()
    # Lock contracts (hostkit/base/ThreadSafety.h) are checked wherever clang builds.
    target_compile_options(hk_options INTERFACE -Wno-overloaded-virtual -Wthread-safety
                                                -Werror=thread-safety)
endif()
if(HK_WERROR)
    target_compile_options(hk_options INTERFACE -Werror)
endif()

if(HK_SANITIZE)
    string(REPLACE ";" "," _hk_san "${HK_SANITIZE}")
    add_compile_options(-fsanitize=${_hk_san} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${_hk_san})
endif()

# Collects the sources of a folder tree, so new files need no CMake edit.
function(hk_glob_sources out dir)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
    set(${out} ${_srcs} PARENT_SCOPE)
endfunction()
