# Sources of the terminal back end.
target_sources(kv_tv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_encoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal.cpp)
