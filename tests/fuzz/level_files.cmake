# The level's files and the game's small data files behind one harness: a
# first byte chooses the reader (tasks, balance, statistics, level sounds,
# test switches, effects, sound scripts, achievements, tips).
qv_fuzz_target(level_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/level_files.cpp
  LIBS waystone_level waystone_effects waystone_players)
