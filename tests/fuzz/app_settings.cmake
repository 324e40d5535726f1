# What the program reads as it starts, behind one harness: "game.ini",
# "profgame.ini", "Quorvane.ini", the command line and the translations.
qv_fuzz_target(app_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_settings.cpp LIBS waystone_core)
