# The level map readers: a "map.bin" through the loader's steps (records
# through the object factory into the registry, grid, links, fog), and the
# "map.ini" form through the map compiler's checks and the ini loader.
qv_fuzz_target(map_bin SOURCES ${CMAKE_CURRENT_LIST_DIR}/map.cpp LIBS waystone_level)
qv_fuzz_target(map_ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/map.cpp LIBS waystone_level)
if(TARGET fuzz_map_bin)
  target_compile_definitions(fuzz_map_bin PRIVATE QV_FUZZ_MAP_BIN=1)
endif()
qv_fuzz_target(map_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/map.cpp
  LIBS waystone_menus waystone_story waystone_overlays waystone_interface waystone_app)
if(TARGET fuzz_map_records)
  target_compile_definitions(fuzz_map_records PRIVATE QV_FUZZ_MAP_BIN=1)
  qv_fuzz_shipped(map_records)
endif()
