# Every test case runs through tl_test_world: a HOME, XDG folders and registry of its own and, where
# the machine allows it (TL_NETNS), a network namespace of its own, so fixed ports such as the engine's
# 46000 are private to the case.
if(NOT DEFINED TL_NETNS)
  execute_process(COMMAND sh -c "unshare --net true 2>/dev/null || unshare --user --net true 2>/dev/null"
                  RESULT_VARIABLE tl_netns_probe OUTPUT_QUIET ERROR_QUIET)
  if(tl_netns_probe EQUAL 0)
    set(tl_netns_default ON)
  else()
    set(tl_netns_default OFF)
  endif()
endif()
option(TL_NETNS "Test cases run in network namespaces of their own (found by a probe at configure time)"
       ${tl_netns_default})
function(tl_test_world_launcher)
  if(NOT TARGET tl_test_world)
    add_executable(tl_test_world "${PROJECT_SOURCE_DIR}/tests/support/src/TestWorldMain.cpp")
    target_link_libraries(tl_test_world PRIVATE tl_test_headers)
    tl_target(tl_test_world)
  endif()
endfunction()

# tl_add_test(NAME <name> LABEL <label> [LABELS ...] SOURCES <files...> [LIBS <libs...>] [ENV <VAR=value...>]
#             [SERIAL | PORT_SERIAL] [OWN_DISPLAY] [SERIAL_CASES <Suite.Case...>])
# Builds one GoogleTest executable and registers each of its cases with CTest under the label(s).
# SERIAL cases run alone, for tests that hold real-time audio deadlines. PORT_SERIAL cases share fixed
# ports (the engine's): they run alone only where the cases cannot have networks of their own.
# OWN_DISPLAY cases get a virtual X server each, so windows, the pointer and keyboard focus (real
# input events) meet no other case. SERIAL_CASES names single cases of such a program that hold
# real-time deadlines: those run alone.
include(GoogleTest)
function(tl_add_test)
  cmake_parse_arguments(T "SERIAL;PORT_SERIAL;OWN_DISPLAY" "NAME;LABEL;TIMEOUT" "LABELS;SOURCES;LIBS;ENV;SERIAL_CASES" ${ARGN})
  if(NOT TL_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tl_test_headers GTest::gmock GTest::gtest_main Threads::Threads)
  tl_target(${T_NAME})
  if(TL_FUZZ)
    return() # the fuzz build runs its fuzz targets only
  endif()
  tl_test_world_launcher()
  add_dependencies(${T_NAME} tl_test_world)
  if(T_OWN_DISPLAY)
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR "$<TARGET_FILE:tl_test_world>;--display")
  else()
    set_property(TARGET ${T_NAME} PROPERTY CROSSCOMPILING_EMULATOR "$<TARGET_FILE:tl_test_world>")
  endif()
  if(T_PORT_SERIAL AND NOT TL_NETNS)
    set(T_SERIAL TRUE)
  endif()
  set(labels ${T_LABEL} ${T_LABELS})
  foreach(label IN LISTS labels)
    set_property(GLOBAL APPEND PROPERTY TL_TEST_LABELS ${label})
    set_property(GLOBAL APPEND PROPERTY TL_LABEL_TARGETS_${label} ${T_NAME})
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The thread sanitizer runs a program several times slower, real-time streams among them.
  if(TL_TSAN)
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * 2")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${T_NAME}_TESTS)
  # Properties with list values (several labels, several variables) do not survive the discovery's
  # argument passing, so they are set by a script that runs after the discovered tests are added.
  set(props_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  set(env_prop "")
  if(T_ENV)
    set(env_prop "ENVIRONMENT \"${T_ENV}\"")
  endif()
  if(T_SERIAL)
    string(APPEND env_prop " RUN_SERIAL TRUE")
  endif()
  if(T_OWN_DISPLAY)
    # An X server, the program and usually a rig's fake engine and slave: counted as three processors,
    # so a parallel run does not starve the rigs' reads of their instruments.
    string(APPEND env_prop " PROCESSORS 3")
  endif()
  file(GENERATE OUTPUT "${props_file}" CONTENT "foreach(tl_test IN LISTS ${T_NAME}_TESTS)
  set_tests_properties(\"\${tl_test}\" PROPERTIES LABELS \"${labels}\" TIMEOUT ${T_TIMEOUT} ${env_prop})
endforeach()
foreach(tl_test IN ITEMS ${T_SERIAL_CASES})
  list(FIND ${T_NAME}_TESTS \"\${tl_test}\" tl_at)
  if(NOT tl_at EQUAL -1)
    set_tests_properties(\"\${tl_test}\" PROPERTIES RUN_SERIAL TRUE)
  endif()
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${props_file}")
endfunction()

# tl_add_fuzz(NAME <name> SOURCES <files...> [LIBS <libs...>] [CORPUS <dir>] [RUNS <n>] [REPLAY])
# A fuzz target defines LLVMFuzzerTestOneInput. With clang (the fuzz preset) it is a libFuzzer binary
# with the address and undefined-behaviour sanitizers, run for TL_FUZZ_SECONDS on its checked-in
# corpus; what it finds goes to a corpus folder in the build tree, a crashing input beside it. With
# g++ it links a small driver that replays the corpus and a bounded run of seeded mutations (RUNS,
# 20000 by default; fewer for targets whose inputs are slow). A REPLAY target only replays its corpus
# as a test (with both compilers); it is fuzzed by hand.
set(TL_FUZZ_SECONDS 45 CACHE STRING "Seconds each libFuzzer target runs in the fuzz preset")
if(TL_BUILD_TESTS AND NOT TARGET tl_fuzz)
  add_custom_target(tl_fuzz)
endif()
function(tl_add_fuzz)
  cmake_parse_arguments(F "REPLAY" "NAME;CORPUS;RUNS" "SOURCES;LIBS" ${ARGN})
  if(NOT TL_BUILD_TESTS)
    return()
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize=alignment
                                             -fno-sanitize-recover=undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    set(found "${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}.corpus")
    file(MAKE_DIRECTORY "${found}")
    set(budget -max_total_time=${TL_FUZZ_SECONDS})
    if(F_REPLAY)
      set(budget -runs=0)
    endif()
    set(cmd $<TARGET_FILE:${F_NAME}> ${budget} -timeout=30 -rss_limit_mb=2048
            -print_final_stats=1 "-artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-" "${found}")
    math(EXPR timeout "${TL_FUZZ_SECONDS} + 120")
  else()
    add_executable(${F_NAME} ${F_SOURCES} "${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp")
    if(NOT F_RUNS)
      set(F_RUNS 20000)
    endif()
    # A sanitized build runs each input about ten times slower; the clang targets fuzz deeper.
    if(TL_SANITIZE OR TL_TSAN)
      math(EXPR F_RUNS "(${F_RUNS} + 9) / 10")
    endif()
    if(F_REPLAY)
      set(F_RUNS 0)
    endif()
    set(cmd $<TARGET_FILE:${F_NAME}> --runs ${F_RUNS})
    set(timeout 120)
  endif()
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS} tl_test_headers Threads::Threads)
  tl_target(${F_NAME})
  add_dependencies(tl_fuzz ${F_NAME})
  if(F_CORPUS)
    list(APPEND cmd "${F_CORPUS}")
  endif()
  # In a world of its own like every test program: what a target leaves in /tmp or /dev/shm fails it.
  tl_test_world_launcher()
  add_dependencies(${F_NAME} tl_test_world)
  add_test(NAME ${F_NAME} COMMAND $<TARGET_FILE:tl_test_world> ${cmd})
  set_tests_properties(${F_NAME} PROPERTIES LABELS fuzz TIMEOUT ${timeout})
endfunction()

# tl_fuzz_labels(<fuzz target> <labels...>): labels of an area for a fuzz target's test (beside fuzz), so
# that the area's label runs it and its label target builds it.
function(tl_fuzz_labels target)
  if(NOT TL_BUILD_TESTS)
    return()
  endif()
  set_property(TEST ${target} APPEND PROPERTY LABELS ${ARGN})
  foreach(label IN LISTS ARGN)
    set_property(GLOBAL APPEND PROPERTY TL_TEST_LABELS ${label})
    set_property(GLOBAL APPEND PROPERTY TL_LABEL_TARGETS_${label} ${target})
  endforeach()
endfunction()

# tl_add_label_targets(): a target tl_label_<label> for each label of the test programs, which builds
# those programs and what they start, so that one area's tests can be built without the whole tree
# (`--target tl_label_ipc`). Called once, after every folder.
function(tl_add_label_targets)
  get_property(labels GLOBAL PROPERTY TL_TEST_LABELS)
  if(NOT labels)
    return()
  endif()
  list(REMOVE_DUPLICATES labels)
  foreach(label IN LISTS labels)
    get_property(targets GLOBAL PROPERTY TL_LABEL_TARGETS_${label})
    add_custom_target(tl_label_${label})
    add_dependencies(tl_label_${label} ${targets} tl_test_world)
  endforeach()
endfunction()
