# Compiler caching with ccache where the machine has it. The cache lives outside the checkout (ccache's
# own default under the user's cache folder), so a fresh clone on the same machine reuses what earlier
# builds compiled. Paths below the source folder are hashed relative to it, so two checkouts at
# different places share their entries. The cache is capped at 8 GB: the three trees of CI fit in it
# compressed, and a disk shared with other work is not filled by it.
option(KW_CCACHE "Compile through ccache when it is installed" ON)
find_program(KW_CCACHE_PROGRAM ccache)
if(KW_CCACHE AND KW_CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=1
      CCACHE_MAXSIZE=8G
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      ${KW_CCACHE_PROGRAM})
endif()
