# The ini parser: every encoding, the line syntax, lookups and sets on what
# was parsed.
qv_fuzz_target(ini SOURCES ${CMAKE_CURRENT_LIST_DIR}/ini_parser.cpp LIBS quorvane_data)
