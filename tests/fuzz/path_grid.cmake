# The grid part of "map.bin" read by the path finder, then searched.
qv_fuzz_target(path_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_grid.cpp LIBS waystone_path)
