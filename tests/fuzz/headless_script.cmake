# The input script of the headless back end.
qv_fuzz_target(headless_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless_script.cpp
  LIBS quorvane_platform)
