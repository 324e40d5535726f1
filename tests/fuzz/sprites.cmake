# The sprite loaders on the headless drawing device: a random sprite list or
# frame description loads or is refused, never crashes.
if(NOT QV_FUZZ)
  return()
endif()
qv_fuzz_target(sprite_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_list.cpp LIBS quorvane_gfx)
qv_fuzz_target(sprite_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/sprite_list.cpp LIBS quorvane_gfx)
target_compile_definitions(fuzz_sprite_frames PRIVATE QV_FUZZ_SPRITE_FRAMES=1)
