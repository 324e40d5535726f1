# The players list and the player profile: loaded from random ini bytes,
# changed and saved again.
qv_fuzz_target(players SOURCES ${CMAKE_CURRENT_LIST_DIR}/players.cpp LIBS waystone_players)
