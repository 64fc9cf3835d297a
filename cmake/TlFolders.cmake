# Folders of the tree. Every target is declared once, in the folder that owns it; target names given to
# target_link_libraries are resolved when the build is generated, so a folder may link a target that a
# later folder declares. Options switch whole folders: a folder that needs the framework starts with
# `if(NOT TL_BUILD_GUI) return()`, test-only and benchmark folders likewise with TL_BUILD_TESTS and
# TL_BUILD_BENCHMARKS.

# tl_add_folder(<path relative to the source root>): adds it when it has a CMakeLists.txt.
function(tl_add_folder path)
  if(EXISTS "${PROJECT_SOURCE_DIR}/${path}/CMakeLists.txt")
    add_subdirectory("${PROJECT_SOURCE_DIR}/${path}" "${PROJECT_BINARY_DIR}/${path}")
  endif()
endfunction()

# tl_add_child_folders([FIRST <child>...]): in a container folder, adds every child folder that has a
# CMakeLists.txt; the FIRST ones in the order given, the rest by name.
function(tl_add_child_folders)
  cmake_parse_arguments(C "" "" "FIRST" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  if(C_FIRST)
    list(REMOVE_ITEM children ${C_FIRST})
    list(PREPEND children ${C_FIRST})
  endif()
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
      add_subdirectory("${child}")
    endif()
  endforeach()
endfunction()
