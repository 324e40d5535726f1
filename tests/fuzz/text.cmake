qv_fuzz_target(text SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_convert.cpp LIBS quorvane_util)
