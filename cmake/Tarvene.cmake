# Shared build rules: warnings, sanitizers and the per-subsystem libraries.

# The sanitizers instrument the program's own code; tests/ may leave its sources
# uninstrumented (TARVENE_SANITIZE_TEST_SOURCES) and still link the runtime.
# The null and alignment checks are left out: a null dereference already stops
# under AddressSanitizer with its stack, and x86-64 loads misaligned data
# correctly; the two instrument every member access and doubled the size of
# the sanitized objects and most of their compile time.
set(TARVENE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize=null,alignment -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
# Clang's function check (calls through a pointer of the wrong function type)
# is not in GCC's set; Clang 14's assembler rejects its prologue data in
# coroutine frames ("Cannot represent a difference across sections").
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND TARVENE_SANITIZE_FLAGS -fno-sanitize=function)
endif()
if(TARVENE_SANITIZE)
  add_compile_options(${TARVENE_SANITIZE_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# The LLVM linker links the instrumented test programs several times faster.
option(TARVENE_USE_LLD "Link with ld.lld when it is installed" ON)
if(TARVENE_USE_LLD)
  find_program(TARVENE_LLD ld.lld)
  if(TARVENE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# One translation unit per thirty-two source files of a library: the headers and
# the inline and template code they share (Qt, JSON, coroutine frames) are
# compiled once per batch instead of once per file, about half the cost of a
# sanitized -O0 build that runs once, as in CI (sixteen cost an eighth less than
# eight; thirty-two make 28 units of the program's 37, each 1–1.3 GB of memory).
# Every unit also loads the precompiled header, 160 MB whose mapping costs a unit
# some five seconds of processor time (half of it page faults). Files of one
# library then share a unit: helpers in anonymous namespaces need names
# particular to their file.
option(TARVENE_UNITY_APP "Build the program's libraries as unity builds" OFF)
# 0 puts each library in one unit: a check that no two files of a library clash.
set(TARVENE_UNITY_BATCH_SIZE 32 CACHE STRING "Source files per unity unit")
# The test programs' batches (TARVENE_UNITY_TESTS): a test program is mostly one
# unit, which loads the tests' precompiled header (over 200 MB) once.
set(TARVENE_UNITY_TEST_BATCH_SIZE 32 CACHE STRING "Test source files per unity unit")

# GCC 12 warns falsely that a coroutine frame type has internal linkage once
# several files share one translation unit.
function(tarvene_no_subobject_linkage_warning target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(tarvene_unity target)
  if(TARVENE_UNITY_APP)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARVENE_UNITY_BATCH_SIZE})
    tarvene_no_subobject_linkage_warning(${target})
    tarvene_moc_unit_in_batch(${target})
  endif()
endfunction()

# The library's moc output joins its last unity batch instead of a unit of its
# own: that unit parsed the library's headers and loaded the precompiled header
# once more for code that is a small part of its cost.
function(tarvene_moc_unit_in_batch target)
  get_target_property(automoc ${target} AUTOMOC)
  if(NOT automoc)
    return()
  endif()
  set(mocs ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp)
  set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  set(wrapper ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc_batch.cpp)
  file(CONFIGURE OUTPUT ${wrapper} CONTENT "// Generated: the moc output of ${target} in its unity batch.\n#include \"${mocs}\"\n")
  target_sources(${target} PRIVATE ${wrapper})
endfunction()

function(tarvene_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-error=deprecated-declarations)
endfunction()

set(TARVENE_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::Concurrent Qt6::Svg
    Qt6::PrintSupport Qt6::HttpServer QCoro6::Core QCoro6::Network)

# One static library per app/<name> folder, all of its .cpp files. The shared
# library `app` takes every one of them whole; tests link only what they use.
#   tarvene_subsystem(<name> [DEPENDS <subsystem>...] [LIBS <target>...])
function(tarvene_subsystem name)
  cmake_parse_arguments(A "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  # A subfolder with a CMakeLists.txt of its own is a library of its own.
  file(GLOB_RECURSE sublists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(list IN LISTS sublists)
    get_filename_component(subdir ${list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${subdir}/")
  endforeach()
  set(target app_${name})
  add_library(${target} STATIC ${srcs} ${A_UNPARSED_ARGUMENTS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/app ${PROJECT_BINARY_DIR}/app)
  target_link_libraries(${target} PUBLIC ${TARVENE_QT_LIBS} ${A_LIBS})
  foreach(dep IN LISTS A_DEPENDS)
    target_link_libraries(${target} PUBLIC app_${dep})
  endforeach()
  target_compile_definitions(${target} PUBLIC QT_NO_KEYWORDS_DISABLED)
  tarvene_warnings(${target})
  if(NOT name STREQUAL "core")
    target_precompile_headers(${target} REUSE_FROM app_core)
  endif()
  tarvene_unity(${target})
  set_property(GLOBAL APPEND PROPERTY TARVENE_SUBSYSTEM_TARGETS ${target})
endfunction()

# The unit AUTOMOC adds to a target (all of its moc output, or, for most test
# targets, nothing) is built without the shared precompiled header: loading
# the test header, over 200 MB, costs an empty unit some fifteen seconds of
# processor time, where the moc output alone takes a fraction of a second
# beyond the Qt headers it includes.
function(tarvene_moc_unit_without_pch target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Test programs, their fixtures and the test support as unity batches (TARVENE_UNITY_TESTS).
function(tarvene_unity_test target)
  if(TARVENE_UNITY_TESTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TARVENE_UNITY_TEST_BATCH_SIZE})
    tarvene_no_subobject_linkage_warning(${target})
  endif()
endfunction()

# A test executable for one tests/<name> folder, discovered case by case by CTest.
# The folder's *_test.cpp files are the program; its other .cpp files (fixtures,
# fakes, servers) are compiled once into test_<name>_fixtures, which the
# programs of nested folders take too by naming it in FIXTURES.
# EACH_CASE gives every case a process of its own (the journeys: each starts the
# program on empty data folders, which the test main makes once per process).
#   tarvene_test(<name> DEPENDS <subsystem>... [LIBS <target>...] [FIXTURES <name>...] [EACH_CASE] [LEAK_CHECK])
# What a test that checks for leaks runs with (the journeys, which run the
# program as it is put together): what a case leaves allocated is a leak,
# whatever options the run was started with (a later sanitizer option
# overrides an earlier one); the suppressions name only allocations the
# libraries keep for the whole process.
set(TARVENE_LEAK_CHECK_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/journey-leaks.supp")
set(TARVENE_LEAK_CHECK_MODIFICATION "ASAN_OPTIONS=string_append::detect_leaks=1")
function(tarvene_test name)
  cmake_parse_arguments(A "EACH_CASE;LEAK_CHECK" "" "DEPENDS;LIBS;FIXTURES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(tests ${srcs})
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$")
  set(helpers ${srcs})
  list(FILTER helpers EXCLUDE REGEX "_test\\.cpp$")
  set(target test_${name})
  set(deps)
  foreach(dep IN LISTS A_DEPENDS)
    list(APPEND deps app_${dep})
  endforeach()
  set(fixtures)
  foreach(f IN LISTS A_FIXTURES)
    list(APPEND fixtures test_${f}_fixtures)
  endforeach()
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(helpers)
    set(fixture_lib test_${name}_fixtures)
    add_library(${fixture_lib} STATIC ${helpers} ${headers})
    set(headers)
    target_include_directories(${fixture_lib} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${fixture_lib} PUBLIC tarvene_test_support ${fixtures} ${deps} ${A_LIBS})
    tarvene_warnings(${fixture_lib})
    target_precompile_headers(${fixture_lib} REUSE_FROM tarvene_test_support)
    tarvene_moc_unit_without_pch(${fixture_lib})
    tarvene_unity_test(${fixture_lib})
    list(APPEND fixtures ${fixture_lib})
  endif()
  # Headers go with the fixtures when there are any, so moc runs on them once.
  add_executable(${target} ${tests} ${headers})
  target_link_libraries(${target} PRIVATE tarvene_test_support ${fixtures} ${deps} ${A_LIBS}
                        GTest::gtest GTest::gmock Qt6::Test)
  tarvene_warnings(${target})
  target_precompile_headers(${target} REUSE_FROM tarvene_test_support)
  tarvene_moc_unit_without_pch(${target})
  # CTest starts a test program once per test case. A position-independent
  # program linking the instrumented libraries statically carries about two
  # million relative relocations that the loader applies at every start; a
  # fixed-address one carries a few thousand.
  target_link_options(${target} PRIVATE -no-pie)
  tarvene_unity_test(${target})
  set(environment "QT_QPA_PLATFORM=offscreen;TARVENE_TEST_MODE=1;TARVENE_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVENE_BUILD_DIR=${PROJECT_BINARY_DIR}")
  # LEAK_CHECK (the journeys): see TARVENE_LEAK_CHECK_ENVIRONMENT. The others run
  # without leak detection: leaks are not what they look for.
  set(modification)
  if(A_LEAK_CHECK)
    list(APPEND environment "${TARVENE_LEAK_CHECK_ENVIRONMENT}")
    set(modification "${TARVENE_LEAK_CHECK_MODIFICATION}")
  endif()
  if(TARVENE_TEST_EACH_CASE OR A_EACH_CASE)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    tarvene_discovered_tests_environment(${target} "${environment}" "${modification}")
  else()
    tarvene_test_suites(${target} TIMEOUT 600 ENVIRONMENT "${environment}")
  endif()
endfunction()

# The environment of the cases gtest_discover_tests found, set once they are
# declared: its PROPERTIES pass a list on as separate arguments, so every
# variable after the first would be read as the name of a property.
function(tarvene_discovered_tests_environment target environment modification)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  set(properties "ENVIRONMENT [==[${environment}]==]")
  if(modification)
    string(APPEND properties " ENVIRONMENT_MODIFICATION [==[${modification}]==]")
  endif()
  file(WRITE ${file} "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES ${properties})\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# CTest runs a test program once per GoogleTest suite (cmake/test_suites.cmake
# lists them when CTest starts, after the program is built): `ctest -R Suite`
# runs a suite, `test_<name> --gtest_filter=Suite.Case` one case.
# TARVENE_TEST_EACH_CASE gives every case a CTest test and a process of its own.
option(TARVENE_TEST_EACH_CASE "One CTest test and process per test case instead of per suite" OFF)
function(tarvene_test_suites target)
  cmake_parse_arguments(A "" "TIMEOUT" "ENVIRONMENT" ${ARGN})
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(GENERATE OUTPUT ${base}_suites_include.cmake CONTENT
"set(EXE [==[$<TARGET_FILE:${target}>]==])
set(OUT [==[${base}_suites.cmake]==])
set(ENV [==[${A_ENVIRONMENT}]==])
set(TIMEOUT ${A_TIMEOUT})
set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(CMAKE_EXE [==[${CMAKE_COMMAND}]==])
set(COSTS [==[${PROJECT_SOURCE_DIR}/tests/ctest_costs.txt]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/test_suites.cmake]==])
include([==[${base}_suites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_suites_include.cmake)
endfunction()
