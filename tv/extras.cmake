# The framework's second layer: scroll bars and lists, history, the file dialog and help.
target_sources(kv_tv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/extras/helpbase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extras/lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extras/stddlg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/extras/help.cpp)

# The help compiler.
add_executable(tvhc ${CMAKE_CURRENT_LIST_DIR}/tools/tvhc.cpp)
target_link_libraries(tvhc PRIVATE kv_tv)
kv_warnings(tvhc)

# tv_help_file(<target> SOURCE <help source> OUTPUT <help file> HEADERS <header>...)
# Compiles the help source into the help file at build time with tvhc,
# reading the help contexts from the headers. <target> is a new target
# that is built by default; relative SOURCE and HEADERS are taken from the
# calling folder's source directory, a relative OUTPUT from its build
# directory.
function(tv_help_file target)
  cmake_parse_arguments(HELP "" "SOURCE;OUTPUT" "HEADERS" ${ARGN})
  if(NOT HELP_SOURCE OR NOT HELP_OUTPUT OR NOT HELP_HEADERS)
    message(FATAL_ERROR "tv_help_file needs SOURCE, OUTPUT and HEADERS")
  endif()
  get_filename_component(source ${HELP_SOURCE} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(output ${HELP_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(headers)
  foreach(h ${HELP_HEADERS})
    get_filename_component(abs ${h} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND headers ${abs})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND tvhc ${source} ${output} ${headers}
    DEPENDS tvhc ${source} ${headers}
    COMMENT "Compiling help file ${HELP_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()
