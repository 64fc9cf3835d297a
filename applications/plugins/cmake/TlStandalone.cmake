# tl_add_standalone(<target> MODEL <model name> COLOUR <0xAARRGGBB> SOURCES <files...> [LIBS <libraries...>])
#
# Builds a standalone editor program: the standalone shell around the processor that the given
# sources' createPluginFilter() makes (the plug-in's own factory). The program lands in <build>/bin.

function(tl_add_standalone target)
  cmake_parse_arguments(S "" "MODEL;COLOUR" "SOURCES;LIBS" ${ARGN})
  foreach(required MODEL COLOUR SOURCES)
    if(NOT S_${required})
      message(FATAL_ERROR "tl_add_standalone(${target}): ${required} is required")
    endif()
  endforeach()
  add_executable(${target} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/StandaloneMain.cpp" ${S_SOURCES})
  target_link_libraries(${target} PRIVATE tl_standalone tl_juce ${S_LIBS})
  target_compile_definitions(${target} PRIVATE TL_STANDALONE_MODEL="${S_MODEL}" TL_STANDALONE_COLOUR=${S_COLOUR}u)
  tl_target(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
endfunction()
