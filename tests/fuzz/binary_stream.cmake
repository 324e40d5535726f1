# The binary stream reader of "map.bin" and "data/animations.bin".
qv_fuzz_target(binary_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/binary_stream.cpp
  LIBS waystone_core)
