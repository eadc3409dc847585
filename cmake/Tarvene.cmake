# Shared build rules: warnings, sanitizers and the per-subsystem libraries.

if(TARVENE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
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
  set_property(GLOBAL APPEND PROPERTY TARVENE_SUBSYSTEM_TARGETS ${target})
endfunction()

# A test executable for one tests/<name> folder, discovered case by case by CTest.
#   tarvene_test(<name> DEPENDS <subsystem>...)
function(tarvene_test name)
  cmake_parse_arguments(A "" "" "DEPENDS;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target test_${name})
  add_executable(${target} ${srcs})
  set(deps)
  foreach(dep IN LISTS A_DEPENDS)
    list(APPEND deps app_${dep})
  endforeach()
  target_link_libraries(${target} PRIVATE tarvene_test_support ${deps} ${A_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  tarvene_warnings(${target})
  target_precompile_headers(${target} REUSE_FROM app_core)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARVENE_TEST_MODE=1;TARVENE_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARVENE_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
