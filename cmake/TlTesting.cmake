# tl_add_test(NAME <name> LABEL <label> [LABELS ...] SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>])
# Builds one GoogleTest executable and registers each of its cases with CTest under the label(s).
include(GoogleTest)
function(tl_add_test)
  cmake_parse_arguments(T "" "NAME;LABEL;TIMEOUT" "LABELS;SOURCES;LIBS;ENV" ${ARGN})
  if(NOT TL_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  tl_target(${T_NAME})
  set(labels ${T_LABEL} ${T_LABELS})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(props LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()
