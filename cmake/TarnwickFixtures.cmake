# The placeholder values of tests/fixtures/placeholders.json as C++ constants, for the tests
# and the fuzz oracles: target tarnwick_placeholder_values, header PlaceholderValues.h.
include_guard(GLOBAL)

set(_json_path ${CMAKE_SOURCE_DIR}/tests/fixtures/placeholders.json)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_json_path})
file(READ ${_json_path} _json)

function(_tarnwick_cxx_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "\r" "\\r" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

set(_header "#pragma once\n// Made by CMake from tests/fixtures/placeholders.json.\n#include <string_view>\n\n")
string(APPEND _header "namespace tarnwick::test::placeholders {\n\n")
foreach(pair "kTitle;TITLE" "kTickInterval;TICKINTERVAL" "kVGrid;VGRID" "kExampleLog;example;log"
    "kExampleDate;example;DATE" "kExampleData;example;DATA")
  list(POP_FRONT pair name)
  string(JSON value GET "${_json}" ${pair})
  _tarnwick_cxx_literal(literal "${value}")
  string(APPEND _header "inline constexpr std::string_view ${name} = ${literal};\n")
endforeach()
string(APPEND _header "\n} // namespace tarnwick::test::placeholders\n")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fixtures/PlaceholderValues.h CONTENT "${_header}" @ONLY)

add_library(tarnwick_placeholder_values INTERFACE)
target_include_directories(tarnwick_placeholder_values INTERFACE ${CMAKE_BINARY_DIR}/fixtures)
