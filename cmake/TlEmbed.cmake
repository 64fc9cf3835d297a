# tl_embed_file(<target> <symbol> <file>)
#
# Compiles the bytes of an installed file into <target> as
#   extern const unsigned char <symbol>[];  extern const unsigned long <symbol>Size;
# at build time. A missing file stops the configure step: the program never falls back to whatever
# the machine happens to have.
function(tl_embed_file target symbol file)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "tl_embed_file(${target}): ${file} is missing (scripts/bootstrap installs it)")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DTL_EMBED_SYMBOL=${symbol} "-DTL_EMBED_INPUT=${file}" "-DTL_EMBED_OUTPUT=${out}"
            -P "${PROJECT_SOURCE_DIR}/cmake/TlEmbedWrite.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/cmake/TlEmbedWrite.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
