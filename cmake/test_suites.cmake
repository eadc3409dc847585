# Run by CTest when it reads a test folder (see tarvene_test_suites in
# Tarvene.cmake): lists the cases of one test program and declares one CTest
# test per GoogleTest suite, run as `program --gtest_filter=Suite.*`.
#
# A suite's cases share one process, as GoogleTest runs them: the program
# starts once (the sanitizer runtime, Qt, the fonts) and a suite's shared
# fixture (SetUpTestSuite) is built once, where one process per case paid both
# for every case. The list is read again only when the program or the costs
# are newer.
#
# Suites that took under a second in the last measured run (COSTS, the
# committed copy of CTest's cost data) share one test and process with the
# small suites listed after them, up to about three seconds in all: starting a
# test program (the sanitizer runtime, Qt, the fonts) costs about 0.2 s, more
# than most small suites take. A shared test is named after its suites joined
# by "+", so `ctest -R Suite` still finds it; a suite with no recorded cost
# runs alone.
#
# Set by the including file: EXE, OUT (the generated test file), ENV (the
# tests' environment, a list), TIMEOUT, WORKDIR, CMAKE_EXE, COSTS.

if(NOT EXISTS "${EXE}")
  # Not built: a test that says so fails instead of the program's tests vanishing.
  get_filename_component(exe_name "${EXE}" NAME)
  file(WRITE "${OUT}" "add_test([==[${exe_name}_NOT_BUILT]==] [==[${exe_name}_NOT_BUILT]==])\n")
  return()
endif()
if(EXISTS "${OUT}" AND NOT "${EXE}" IS_NEWER_THAN "${OUT}" AND NOT "${COSTS}" IS_NEWER_THAN "${OUT}")
  return()
endif()

execute_process(
  COMMAND "${CMAKE_EXE}" -E env QT_QPA_PLATFORM=offscreen TARVENE_TEST_MODE=1 "${EXE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKDIR}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE rc
  TIMEOUT 120)
if(NOT rc EQUAL 0)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${rc}):\n${listing}\n${errors}")
endif()

# The recorded time of each suite, in ms: its own line where the costs have
# one, else its share of the shared test it ran in (counted as small). (CMake's math takes whole
# numbers only, so "0.315743" seconds is read as 315 ms by hand.)
set(small_limit 1000)
set(batch_limit 3000)
function(tarvene_seconds_to_ms seconds out)
  if(seconds MATCHES "^([0-9]*)\\.?([0-9]*)$")
    set(whole "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_2}000" 0 3 fraction)
    if(whole STREQUAL "")
      set(whole 0)
    endif()
    math(EXPR ms "${whole} * 1000 + 1${fraction} - 1000")
    set(${out} ${ms} PARENT_SCOPE)
  endif()
endfunction()
if(EXISTS "${COSTS}")
  file(STRINGS "${COSTS}" cost_lines REGEX "^[^ ]+ [0-9]+ [0-9.]+$")
  foreach(cost_line IN LISTS cost_lines)
    string(REPLACE " " ";" fields "${cost_line}")
    list(GET fields 0 cost_name)
    list(GET fields 2 cost_seconds)
    set(cost_ms "")
    tarvene_seconds_to_ms("${cost_seconds}" cost_ms)
    if(cost_ms STREQUAL "")
      continue()
    endif()
    string(REPLACE "+" ";" members "${cost_name}")
    list(LENGTH members member_count)
    if(member_count GREATER 1)
      math(EXPR cost_ms "${cost_ms} / ${member_count}")
      if(cost_ms GREATER_EQUAL small_limit)
        set(cost_ms 999)
      endif()
      foreach(member IN LISTS members)
        set("share_of_${member}" "${cost_ms}")
      endforeach()
    else()
      set("cost_of_${cost_name}" "${cost_ms}")
    endif()
  endforeach()
endif()

# Only the suite lines matter ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
# parameter values printed after '#' may hold characters CMake lists treat specially.
string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(current "")
set(count 0)
set(body "")
set(batch "")
set(batch_filter "")
set(batch_count 0)
set(batch_ms 0)
# A test's COST (CTest starts the costliest first, and takes a COST over its
# own cost data): its recorded time in seconds, else its number of cases.
macro(tarvene_emit_test name filter cases ms)
  if("${ms}" STREQUAL "")
    set(cost ${cases})
  else()
    math(EXPR cost_whole "${ms} / 1000")
    math(EXPR cost_fraction "1000 + ${ms} % 1000")
    string(SUBSTRING "${cost_fraction}" 1 3 cost_fraction)
    set(cost "${cost_whole}.${cost_fraction}")
  endif()
  string(APPEND body
    "add_test([==[${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
    " TIMEOUT ${TIMEOUT} COST ${cost} ENVIRONMENT [==[${ENV}]==])\n")
endmacro()
macro(tarvene_emit_batch)
  if(NOT batch STREQUAL "")
    tarvene_emit_test("${batch}" "${batch_filter}" ${batch_count} "${batch_ms}")
  endif()
  set(batch "")
  set(batch_filter "")
  set(batch_count 0)
  set(batch_ms 0)
endmacro()
macro(tarvene_emit_suite)
  if(NOT current STREQUAL "" AND count GREATER 0 AND NOT current MATCHES "^DISABLED_|/DISABLED_")
    set(ms "")
    if(DEFINED "cost_of_${current}")
      set(ms "${cost_of_${current}}")
    elseif(DEFINED "share_of_${current}")
      set(ms "${share_of_${current}}")
    endif()
    if(ms STREQUAL "" OR ms GREATER_EQUAL small_limit)
      tarvene_emit_test("${current}" "${current}.*" ${count} "${ms}")
    else()
      math(EXPR next_ms "${batch_ms} + ${ms}")
      if(next_ms GREATER batch_limit)
        tarvene_emit_batch()
        set(next_ms ${ms})
      endif()
      if(batch STREQUAL "")
        set(batch "${current}")
        set(batch_filter "${current}.*")
      else()
        string(APPEND batch "+${current}")
        string(APPEND batch_filter ":${current}.*")
      endif()
      math(EXPR batch_count "${batch_count} + ${count}")
      set(batch_ms ${next_ms})
    endif()
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(next "${CMAKE_MATCH_1}")
    tarvene_emit_suite()
    set(current "${next}")
    set(count 0)
  elseif(line MATCHES "^  [^ ]")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
tarvene_emit_suite()
tarvene_emit_batch()
file(WRITE "${OUT}" "${body}")
