# The readers of WAV and Ogg Vorbis sound files.
qv_fuzz_target(wav_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/wav_file.cpp LIBS quorvane_sound)
qv_fuzz_target(ogg_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/ogg_file.cpp LIBS quorvane_sound)
