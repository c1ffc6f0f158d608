# One line per test executable: tarnwick_add_gtest(name SOURCES a.cpp b.cpp LIBS lib...)
find_package(GTest REQUIRED)
include(GoogleTest)

set(TARNWICK_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures)

function(tarnwick_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TARNWICK_FIXTURES_DIR="${TARNWICK_FIXTURES_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
