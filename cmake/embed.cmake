# Files compiled into the program, such as shader sources.
#
# Included, it defines tavrel_embed(TARGET FILE HEADER NAMESPACE NAME): HEADER
# (a path under the generated include folder) is generated from FILE at build
# time and declares `inline constexpr std::string_view NAME` in NAMESPACE
# holding FILE's bytes. Run as a script (cmake -P) it writes one such header.

if(CMAKE_SCRIPT_MODE_FILE)
  file(READ "${INPUT}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR length "${digits} / 2")
  # Every byte as a hexadecimal escape, 32 to a line of adjacent literals.
  set(lines "")
  set(at 0)
  while(at LESS digits)
    string(SUBSTRING "${hex}" ${at} 64 chunk)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" chunk "${chunk}")
    string(APPEND lines "    \"${chunk}\"\n")
    math(EXPR at "${at} + 64")
  endwhile()
  get_filename_component(file_name "${INPUT}" NAME)
  file(WRITE "${OUTPUT}"
    "#pragma once\n\n// Generated from ${file_name} at build time.\n\n#include <string_view>\n\n"
    "namespace ${NAMESPACE} {\n\ninline constexpr std::string_view ${NAME}{\n${lines}    \"\", ${length}};\n\n}\n")
  return()
endif()

set(TAVREL_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(tavrel_embed target file header namespace name)
  set(output ${CMAKE_BINARY_DIR}/generated/${header})
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DNAMESPACE=${namespace} -DNAME=${name}
      -P ${TAVREL_EMBED_SCRIPT}
    DEPENDS ${file} ${TAVREL_EMBED_SCRIPT}
    COMMENT "Embedding ${header}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endfunction()
