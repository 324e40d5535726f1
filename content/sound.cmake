# Sound effects (16-bit mono 44,100 Hz WAV) and the music loops (Ogg
# Vorbis) made by tools/sndgen into the game folder's data/snd, beside the
# sound scripts copied from content/data/snd. Sound files are read from the
# disk only, so they stay loose even where the data is packed.
# Included by content/CMakeLists.txt above the pack step.
set(qv_sound_names build chime click coin crack explorer fanfare fire gameover grow hover page
  pickup quest splash thunder tick warm whoosh worker)
set(qv_sound_outputs "")
foreach(name IN LISTS qv_sound_names)
  list(APPEND qv_sound_outputs ${QV_GAME_DIR}/data/snd/${name}.wav)
endforeach()
foreach(name a b c d e f desert east special win)
  list(APPEND qv_sound_outputs ${QV_GAME_DIR}/data/snd/music_${name}.ogg)
endforeach()
add_custom_command(OUTPUT ${qv_sound_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_GAME_DIR}/data/snd
  COMMAND $<TARGET_FILE:sndgen> ${QV_GAME_DIR}/data/snd
  DEPENDS sndgen
  COMMENT "content: sound effects and music")
qv_content_output(${qv_sound_outputs})
