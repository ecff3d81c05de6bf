# Compiles through ccache when it is there. Paths under the source folder are hashed relative to
# it and the working folder is left out of the hash, so a clone in another folder (CI's fresh
# clone) reuses what an earlier build cached. A missing or empty cache only costs time.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
