# Compiles through ccache when it is there. Paths under the source folder are hashed relative to
# it and the working folder is left out of the hash, so a clone in another folder (CI's fresh
# clone) reuses what an earlier build cached. A missing or empty cache only costs time.
#
# A miss costs no more than the compile: the depend mode takes the included files from the
# compiler's own dependency list instead of running the preprocessor first. A precompiled header
# holds the absolute paths of its build: the sanitized presets, which CI builds in a fresh clone,
# use none (CMAKE_DISABLE_PRECOMPILE_HEADERS), or no object of a clone in another folder would be
# found. Where one is used, clang leaves the build time out of it (-fno-pch-timestamp), and ccache
# takes its defines and fresh time stamp as they are (no source here reads __DATE__ or __TIME__).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(_launcher ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()
