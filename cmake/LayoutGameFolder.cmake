# Lays out the runnable game folder from data/ without undoing what the user changed there.
#
#   cmake -DSOURCE=<data/> -DDEST=<build/<preset>/game> -DMANIFEST=<file> -P LayoutGameFolder.cmake
#
# A file of data/ is written to the game folder only when the game folder lacks it, or when the
# file in data/ changed since it was last laid out (the manifest keeps the hash of each source as
# it was laid out). A copy the user edited (game.ini, update.ini) is kept as long as its source
# stays the same. savedata/ belongs to the player and is never written; nothing is ever deleted.
cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE DEST MANIFEST)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "LayoutGameFolder: ${var} is not set")
  endif()
endforeach()

# The hashes of the sources as they were last laid out: "<hash> <relative path>" per line.
set(_laid "")
if(EXISTS "${MANIFEST}")
  file(STRINGS "${MANIFEST}" _lines)
  foreach(_line IN LISTS _lines)
    string(SUBSTRING "${_line}" 0 64 _hash)
    string(SUBSTRING "${_line}" 65 -1 _path)
    set("_laid_${_path}" "${_hash}")
  endforeach()
endif()

file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${SOURCE}" "${SOURCE}/*")
list(SORT _files)
set(_manifest "")
set(_written 0)
set(_kept "")
foreach(_path IN LISTS _files)
  if(_path MATCHES "^savedata/")
    continue()
  endif()
  file(SHA256 "${SOURCE}/${_path}" _hash)
  set(_target "${DEST}/${_path}")
  if(NOT EXISTS "${_target}")
    set(_write TRUE)
  elseif(DEFINED "_laid_${_path}")
    # Laid out before: written again only when its source changed since.
    if("${_laid_${_path}}" STREQUAL "${_hash}")
      set(_write FALSE)
    else()
      set(_write TRUE)
    endif()
  else()
    # In the folder but not in the manifest (a folder laid out before the manifest existed, when
    # every build wrote every file): the copy has never been promised to stay, data/ wins once.
    file(SHA256 "${_target}" _current)
    if(_current STREQUAL _hash)
      set(_write FALSE)
    else()
      set(_write TRUE)
    endif()
  endif()
  if(_write)
    get_filename_component(_dir "${_target}" DIRECTORY)
    file(MAKE_DIRECTORY "${_dir}")
    file(COPY_FILE "${SOURCE}/${_path}" "${_target}")
    math(EXPR _written "${_written} + 1")
  else()
    file(SHA256 "${_target}" _current)
    if(NOT _current STREQUAL _hash)
      list(APPEND _kept "${_path}")
    endif()
  endif()
  string(APPEND _manifest "${_hash} ${_path}\n")
endforeach()

file(WRITE "${MANIFEST}.tmp" "${_manifest}")
file(RENAME "${MANIFEST}.tmp" "${MANIFEST}")
if(_written GREATER 0)
  message(STATUS "Game folder: ${_written} file(s) laid out from data/")
endif()
if(_kept)
  list(JOIN _kept ", " _kept_text)
  message(STATUS "Game folder: kept as changed there (data/ has other contents): ${_kept_text}")
endif()
