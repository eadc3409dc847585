# Run by CTest when it reads a test folder (see tarvene_test_suites in
# Tarvene.cmake): lists the cases of one test program and declares one CTest
# test per GoogleTest suite, run as `program --gtest_filter=Suite.*`.
#
# A suite's cases share one process, as GoogleTest runs them: the program
# starts once (the sanitizer runtime, Qt, the fonts) and a suite's shared
# fixture (SetUpTestSuite) is built once, where one process per case paid both
# for every case. The list is read again only when the program is newer.
#
# Set by the including file: EXE, OUT (the generated test file), ENV (the
# tests' environment, a list), TIMEOUT, WORKDIR, CMAKE_EXE.

if(NOT EXISTS "${EXE}")
  # Not built: a test that says so fails instead of the program's tests vanishing.
  get_filename_component(exe_name "${EXE}" NAME)
  file(WRITE "${OUT}" "add_test([==[${exe_name}_NOT_BUILT]==] [==[${exe_name}_NOT_BUILT]==])\n")
  return()
endif()
if(EXISTS "${OUT}" AND NOT "${EXE}" IS_NEWER_THAN "${OUT}")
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

# Only the suite lines matter ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
# parameter values printed after '#' may hold characters CMake lists treat specially.
string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(current "")
set(count 0)
set(body "")
macro(tarvene_emit_suite)
  if(NOT current STREQUAL "" AND count GREATER 0 AND NOT current MATCHES "^DISABLED_|/DISABLED_")
    string(APPEND body
      "add_test([==[${current}]==] [==[${EXE}]==] [==[--gtest_filter=${current}.*]==])\n"
      "set_tests_properties([==[${current}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " TIMEOUT ${TIMEOUT} COST ${count} ENVIRONMENT [==[${ENV}]==])\n")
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
file(WRITE "${OUT}" "${body}")
