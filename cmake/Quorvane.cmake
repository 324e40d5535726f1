# Build helpers shared by every folder of the tree.

# Warnings and sanitizer flags, applied to every target of the project.
add_library(qv_options INTERFACE)
target_compile_options(qv_options INTERFACE -Wall -Wextra)
if(QV_WERROR)
  target_compile_options(qv_options INTERFACE -Werror)
endif()
# Game logic relies on IEEE single precision rounding at every step.
target_compile_options(qv_options INTERFACE -fno-fast-math -ffp-contract=off)
if(QV_SANITIZE)
  target_compile_options(qv_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  # A debug tree with the sanitizers runs at -O1, as the sanitizers advise:
  # the checks stay, the playthroughs run several times faster than at -O0.
  # The instrumentation makes GCC's may-be-uninitialized analysis report
  # the standard library's own regex states; the normal tree keeps the check.
  target_compile_options(qv_options INTERFACE $<$<CONFIG:Debug>:-O1> -Wno-maybe-uninitialized)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()
# In the fuzz tree, as in the sanitizer tree, every report stops the run:
# a finding that only printed a line would pass as clean.
if(QV_FUZZ)
  target_compile_options(qv_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()

# qv_library(<name> [DEPS libs...] [PRIVATE_DEPS libs...])
# One library per source folder: every .cpp directly in the calling folder.
# A folder without sources yet gives an interface library, so that its
# dependents can already name it.
function(qv_library name)
  cmake_parse_arguments(A "" "" "DEPS;PRIVATE_DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(APPEND srcs ${A_SOURCES})
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS} qv_options PRIVATE ${A_PRIVATE_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS} qv_options)
  endif()
endfunction()

# qv_tool(<name> SOURCES files... LIBS libs...): a command built with the project.
function(qv_tool name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} qv_options)
endfunction()
