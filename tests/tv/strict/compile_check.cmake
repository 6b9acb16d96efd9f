# Compiles one fixture (syntax only) and checks the compiler's verdict.
#   cmake -DCOMPILER=c++ -DSOURCE=file.cpp -DINCLUDES="dir|dir" -DDEFINES="NAME|NAME"
#         -DEXPECT=clean|refused -P compile_check.cmake
# clean: the file compiles without a diagnostic. refused: the compile
# fails, every line of SOURCE marked "// refused" has an error of its own,
# and no error lies anywhere else (not on other lines, not in a header).

foreach(var COMPILER SOURCE EXPECT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "compile_check: ${var} not given")
  endif()
endforeach()

set(args -std=c++17 -fsyntax-only -Wall -Wextra)
if(COMPILER MATCHES "clang")
  list(APPEND args -ferror-limit=0)  # report every error, as gcc does
endif()
string(REPLACE "|" ";" includes "${INCLUDES}")
foreach(dir ${includes})
  list(APPEND args -I${dir})
endforeach()
string(REPLACE "|" ";" defines "${DEFINES}")
foreach(def ${defines})
  list(APPEND args -D${def})
endforeach()

execute_process(COMMAND ${COMPILER} ${args} ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(log "${out}${err}")

if(EXPECT STREQUAL "clean")
  if(NOT result EQUAL 0 OR NOT log STREQUAL "")
    message(FATAL_ERROR "${SOURCE} was expected to compile cleanly:\n${log}")
  endif()
  return()
endif()

if(result EQUAL 0)
  message(FATAL_ERROR "${SOURCE} compiled, but its marked lines should have failed")
endif()

# The marked lines, by number.
file(STRINGS ${SOURCE} lines)
set(marked)
set(n 0)
foreach(line IN LISTS lines)
  math(EXPR n "${n} + 1")
  if(line MATCHES "// refused$")
    list(APPEND marked ${n})
  endif()
endforeach()
list(LENGTH marked count)
if(count EQUAL 0)
  message(FATAL_ERROR "${SOURCE} marks no line as refused")
endif()

# Every error must be on a marked line of the fixture; an error in a
# header counts for the line of the fixture that included it.
get_filename_component(name ${SOURCE} NAME)
# One list entry a line; the characters a CMake list treats specially go.
string(REPLACE ";" "," log_lines "${log}")
string(REPLACE "[" "(" log_lines "${log_lines}")
string(REPLACE "]" ")" log_lines "${log_lines}")
string(REPLACE "\n" ";" log_lines "${log_lines}")
set(failed)
set(included_at "")
foreach(line IN LISTS log_lines)
  if(line MATCHES "from [^ ]*${name}:([0-9]+)")
    set(included_at ${CMAKE_MATCH_1})
    continue()
  endif()
  if(NOT line MATCHES "error:")
    continue()
  endif()
  if(line MATCHES "${name}:([0-9]+):[0-9]+: error:")
    set(at_line ${CMAKE_MATCH_1})
  elseif(NOT included_at STREQUAL "")
    set(at_line ${included_at})
  else()
    message(FATAL_ERROR "an error outside the fixture:\n${line}\n\n${log}")
  endif()
  list(FIND marked ${at_line} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "an error from line ${at_line}, which is not marked:\n${log}")
  endif()
  list(APPEND failed ${at_line})
endforeach()

# And every marked line must have one.
foreach(line ${marked})
  list(FIND failed ${line} at)
  if(at EQUAL -1)
    message(FATAL_ERROR "line ${line} of ${name} compiled, but it should have failed:\n${log}")
  endif()
endforeach()
message(STATUS "${count} marked lines of ${name} refused, nothing else")
