# One line per test executable: tarnwick_add_gtest(name SOURCES a.cpp b.cpp LIBS lib...);
# each links the shared test support of tests/support.
find_package(GTest REQUIRED)
include(GoogleTest)
include(TarnwickFixtures)

set(TARNWICK_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures)

# The cores ctest will have (scripts/test passes its -j); the machine's when not told.
set(TARNWICK_TEST_JOBS "" CACHE STRING "Cores the tests run on; empty for the machine's")
if(TARNWICK_TEST_JOBS)
  set(test_jobs ${TARNWICK_TEST_JOBS})
else()
  cmake_host_system_information(RESULT test_jobs QUERY NUMBER_OF_LOGICAL_CORES)
endif()
# Each window test drives a browser of several processes: on a many-core machine it counts
# as three cores, so a few run at once instead of starving each other; on a small one it
# counts as one, so it still shares the cores with the plain tests.
if(test_jobs GREATER_EQUAL 6)
  set(TARNWICK_WINDOW_TEST_CORES 3)
else()
  set(TARNWICK_WINDOW_TEST_CORES 1)
endif()

function(tarnwick_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarnwick_testsupport GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE TARNWICK_FIXTURES_DIR="${TARNWICK_FIXTURES_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()

# Window tests: tarnwick_add_qtest(name SOURCES a.cpp LIBS lib... [WRAPPER command...]), a Qt
# Test executable run by ctest (under xvfb-run in scripts/test), through WRAPPER when given,
# with what Qt WebEngine needs in this build.
function(tarnwick_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WRAPPER" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Test Widgets)
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarnwick_qttestsupport Qt6::Test Qt6::Widgets)
  target_compile_definitions(${name} PRIVATE TARNWICK_FIXTURES_DIR="${TARNWICK_FIXTURES_DIR}")
  add_test(NAME ${name} COMMAND ${ARG_WRAPPER} $<TARGET_FILE:${name}>)
  set(env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu")
  # Settings the windows keep (the events panel's place, the battery kind) stay in the build.
  list(APPEND env "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-settings")
  # No session bus to start: without an address libdbus forks a bus launcher from a busy,
  # many-threaded program, and under the sanitizers that child can hang before its exec,
  # holding up the program that waits for it.
  list(APPEND env "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tarnwick-test-bus")
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(uid STREQUAL "0")
    # Chromium refuses to start as root with its sandbox on.
    list(APPEND env "QTWEBENGINE_DISABLE_SANDBOX=1")
  endif()
  if(TARNWICK_SANITIZE)
    # Qt and Chromium are not built for leak checking, and Chromium's sized deletes
    # trip ASan's type check inside libQt6WebEngineCore itself.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0")
  endif()
  set_tests_properties(
    ${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 180 PROCESSORS ${TARNWICK_WINDOW_TEST_CORES})
endfunction()
