# Sources of the classic classes and the headless back end.
target_sources(kv_tv PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/objects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/drivers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/events.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tobjstrm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tgroup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/twindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tdialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tbutton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tstatictext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tinputline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tcluster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/msgbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/tstatusline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/app.cpp)
target_sources(kv_tv PRIVATE ${CMAKE_CURRENT_LIST_DIR}/headless/headless.cpp)
