# Game widget layouts: a random ini layout loads into every game widget kind
# and through the game factory's creation functions, takes input, steps,
# layout arrangement, a draw and a reload without crashing.
qv_fuzz_target(game_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_widgets.cpp LIBS waystone_widgets)
