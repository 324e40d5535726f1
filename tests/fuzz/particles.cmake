# The particle parameter reader of the screen effects and the text form that
# partc compiles.
qv_fuzz_target(particles SOURCES ${CMAKE_CURRENT_LIST_DIR}/particles.cpp LIBS waystone_effects)
