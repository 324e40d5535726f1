# The readers of WAV and Ogg Vorbis sound files.
if(NOT QV_FUZZ)
  return()
endif()
qv_fuzz_target(wav_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_file.cpp LIBS quorvane_sound)
target_compile_definitions(fuzz_wav_file PRIVATE QV_FUZZ_SOUND=1)
qv_fuzz_target(ogg_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_file.cpp LIBS quorvane_sound)
target_compile_definitions(fuzz_ogg_file PRIVATE QV_FUZZ_SOUND=2)
