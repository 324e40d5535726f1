# The animation table reader of the application loading.
qv_fuzz_target(animations SOURCES ${CMAKE_CURRENT_LIST_DIR}/animations.cpp LIBS waystone_core)
