# Embeds files into a C++ table looked up by name (see src/base/Resource.h).
# tarnwick_embed_resources(target NAME1 file1 NAME2 file2 ...)
function(tarnwick_embed_resources target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(args "")
  set(deps "")
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET pairs ${i} name)
    list(GET pairs ${j} file)
    list(APPEND args "${name}=${file}")
    list(APPEND deps "${file}")
  endforeach()
  string(REPLACE ";" "|" joined "${args}")
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DPAIRS=${joined}" -DOUT=${out}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    DEPENDS ${deps} ${CMAKE_SOURCE_DIR}/cmake/EmbedResources.cmake
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  add_library(${target} STATIC ${out})
endfunction()
