# The shipped definition files for the fuzz targets that run the game as it
# is set up (tests/fuzz/game_setup.h): a copy of content/data, the effect
# sections, the levels' own files and the animation table compiled by animc,
# made at build time into fuzz-game/ of the fuzz tree, so every run reads
# the same files whatever else has been built.
if(NOT QV_FUZZ)
  return()
endif()
set(QV_FUZZ_GAME_DIR ${CMAKE_BINARY_DIR}/fuzz-game)
file(GLOB_RECURSE fuzz_game_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/content/data/* ${PROJECT_SOURCE_DIR}/content/maps/*.ini)
set(fuzz_game_copy COMMAND ${CMAKE_COMMAND} -E copy_directory
  ${PROJECT_SOURCE_DIR}/content/data ${QV_FUZZ_GAME_DIR}/data)
file(GLOB fuzz_map_dirs LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/content/maps/*)
foreach(map_dir IN LISTS fuzz_map_dirs)
  if(IS_DIRECTORY ${map_dir})
    get_filename_component(n ${map_dir} NAME)
    file(GLOB level_files ${map_dir}/*.ini)
    if(level_files)
      list(APPEND fuzz_game_copy
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_FUZZ_GAME_DIR}/data/maps/${n}
        COMMAND ${CMAKE_COMMAND} -E copy ${level_files}
        ${QV_FUZZ_GAME_DIR}/data/maps/${n}/)
    endif()
  endif()
endforeach()
file(GLOB fuzz_anim_fragments CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/anim/*.ini)
list(SORT fuzz_anim_fragments)
string(REPLACE ";" "|" fuzz_anim_fragment_arg "${fuzz_anim_fragments}")
add_custom_command(OUTPUT ${QV_FUZZ_GAME_DIR}/stamp
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_FUZZ_GAME_DIR}
  ${fuzz_game_copy}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/content/fx/effects.ini
    ${QV_FUZZ_GAME_DIR}/data/fx/effects.ini
  COMMAND ${CMAKE_COMMAND} -DMODE=append -DMAIN=${PROJECT_SOURCE_DIR}/content/animations.ini
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/animations.ini "-DFRAGMENTS=${fuzz_anim_fragment_arg}"
    -P ${PROJECT_SOURCE_DIR}/content/merge.cmake
  COMMAND $<TARGET_FILE:animc> compile ${CMAKE_CURRENT_BINARY_DIR}/animations.ini
    ${QV_FUZZ_GAME_DIR}/data/animations.bin
  COMMAND ${CMAKE_COMMAND} -E touch ${QV_FUZZ_GAME_DIR}/stamp
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS animc ${fuzz_game_sources} ${PROJECT_SOURCE_DIR}/content/fx/effects.ini
    ${PROJECT_SOURCE_DIR}/content/animations.ini ${fuzz_anim_fragments}
  COMMENT "fuzz: the shipped data files"
  VERBATIM)
add_custom_target(fuzz_game_data DEPENDS ${QV_FUZZ_GAME_DIR}/stamp)

# qv_fuzz_shipped(<name>): the target reads the shipped data files.
function(qv_fuzz_shipped name)
  add_dependencies(fuzz_${name} fuzz_game_data)
  target_compile_definitions(fuzz_${name} PRIVATE QV_FUZZ_GAME_DIR="${QV_FUZZ_GAME_DIR}")
endfunction()
