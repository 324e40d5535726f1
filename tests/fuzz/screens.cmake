# Every screen's layout reader, the game set up as its program sets it up on
# the headless drawing device: a first byte chooses the screen whose file
# the rest of the input replaces.
qv_fuzz_target(screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  LIBS waystone_menus waystone_story waystone_overlays waystone_interface waystone_app)
if(TARGET fuzz_screens)
  qv_fuzz_shipped(screens)
endif()
