# Each src/ folder's CMakeLists.txt calls game_add_folder() to put its sources
# into the one game library (the subsystems call each other in both directions).
function(game_add_folder)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/main\\.cpp$")
  if(_srcs)
    target_sources(game PRIVATE ${_srcs})
  endif()
endfunction()
