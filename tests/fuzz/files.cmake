# The readers of pack archives and compressed data files.
qv_fuzz_target(pack_reader SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_reader.cpp LIBS quorvane_data)
qv_fuzz_target(compressed_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/compressed_file.cpp
  LIBS quorvane_data)
