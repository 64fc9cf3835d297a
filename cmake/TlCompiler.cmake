# Compiler settings shared by every target.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # -Werror stays in ccache's hash (also against an ignore_options of the user's configuration), so an
  # object compiled with warnings while the gate was off is never served to a build with it on.
  set(CMAKE_C_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_IGNOREOPTIONS=;${CCACHE_PROGRAM}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CMAKE_COMMAND};-E;env;CCACHE_IGNOREOPTIONS=;${CCACHE_PROGRAM}")
endif()

# Debug information compressed in objects and programs: the tree links some two hundred programs,
# each carrying the framework's symbols, and uncompressed they fill several gigabytes.
add_compile_options(-gz)
add_link_options(-gz)

# Our own code builds without a warning, so with g++ (the default, debug and asan presets) and with
# clang (the fuzz preset) a new one fails the build. The framework's library and third-party code do
# not link tl_warnings.
option(TL_WERROR "Warnings in the project's own targets are errors" ON)
add_library(tl_warnings INTERFACE)
target_compile_options(tl_warnings INTERFACE -Wall -Wextra)
if(TL_WERROR AND CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  target_compile_options(tl_warnings INTERFACE -Werror)
endif()

if(TL_SANITIZE)
  # Wire and storage records are packed structs by design; x86 reads them unaligned at no cost, so
  # the alignment check would only flag every reference to a packed field.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=alignment -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Programs are linked position dependent: each sanitizer check keeps a record that points at its
  # source, and in a position-independent program every such pointer is a relocation, a third of the
  # program's size (some 10 GB over the tree). Libraries and plug-ins stay position independent.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(TL_TSAN)
  if(TL_SANITIZE)
    message(FATAL_ERROR "TL_TSAN and TL_SANITIZE cannot be combined: the thread sanitizer runs alone")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(TL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TL_FUZZ needs clang (the fuzz preset)")
  endif()
  # Every library is instrumented, so that libFuzzer's coverage reaches into the code under test.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# tl_target(<target>): warnings on (and errors, see TL_WERROR) for one of our own targets.
function(tl_target target)
  target_link_libraries(${target} PRIVATE tl_warnings)
endfunction()
