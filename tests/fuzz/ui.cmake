# Widget layouts: a random ini layout loads into every engine widget (or
# leaves it empty) and takes input, updates and a reload without crashing.
qv_fuzz_target(ui_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_layout.cpp LIBS quorvane_ui)
