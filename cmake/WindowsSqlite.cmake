# SQLite for the Windows build, as the one-file amalgamation compiled into a static library
# (kvw_sqlite3). A cross build from Debian makes it from Debian's own source package under the
# build folder (scripts/windows-sqlite.sh, once); a build on Windows names a folder that holds
# sqlite3.c and sqlite3.h instead (-DKVW_SQLITE_AMALGAMATION=...).
set(KVW_SQLITE_AMALGAMATION "" CACHE PATH "Folder of sqlite3.c and sqlite3.h; empty: made from Debian's source package")
if(KVW_SQLITE_AMALGAMATION)
  set(sqlite_folder ${KVW_SQLITE_AMALGAMATION})
elseif(CMAKE_HOST_WIN32)
  message(FATAL_ERROR "name the folder of SQLite's sqlite3.c and sqlite3.h: -DKVW_SQLITE_AMALGAMATION=DIR")
else()
  set(sqlite_folder ${CMAKE_BINARY_DIR}/sqlite)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows-sqlite.sh ${sqlite_folder} RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "scripts/windows-sqlite.sh could not make SQLite's amalgamation in ${sqlite_folder}")
  endif()
endif()
if(NOT EXISTS ${sqlite_folder}/sqlite3.c OR NOT EXISTS ${sqlite_folder}/sqlite3.h)
  message(FATAL_ERROR "${sqlite_folder} holds no sqlite3.c and sqlite3.h")
endif()

enable_language(C)
add_library(kvw_sqlite3 STATIC ${sqlite_folder}/sqlite3.c)
target_include_directories(kvw_sqlite3 SYSTEM PUBLIC ${sqlite_folder})
# One large file that is not ours: compiled quickly, and its warnings are not ours to fix.
target_compile_options(kvw_sqlite3 PRIVATE -O1 -w)
# Serialized threading as Debian's library has it; no extensions loaded from DLLs.
target_compile_definitions(kvw_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
