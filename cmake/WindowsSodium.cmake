# libsodium for the Windows build, compiled from its sources into a static library (kvw_sodium),
# so the programs ship no DLL of it. A cross build from Debian takes Debian's own source package
# (scripts/debian-source.sh, fetched once into the build folder); a build on Windows names the
# folder of libsodium's sources instead (-DKVW_SODIUM_SOURCE=..., an unpacked release).
#
# Debian's sources carry no configure script (Debian's build makes it with autoreconf): rather
# than autotools, configure and libtool, the build compiles the sources with the definitions that
# configure makes for this target, into the portable implementations only (the few signatures and
# hashes of a job are worth no vector code and its checks of the processor).
set(KVW_SODIUM_SOURCE "" CACHE PATH "Folder of libsodium's sources; empty: Debian's source package")
if(KVW_SODIUM_SOURCE)
  set(sodium_tree ${KVW_SODIUM_SOURCE})
elseif(CMAKE_HOST_WIN32)
  message(FATAL_ERROR "name the folder of libsodium's sources: -DKVW_SODIUM_SOURCE=DIR")
else()
  set(sodium_folder ${CMAKE_BINARY_DIR}/sodium)
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh libsodium ${sodium_folder}
    RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "scripts/debian-source.sh could not fetch libsodium's sources into ${sodium_folder}")
  endif()
  set(sodium_tree ${sodium_folder}/tree)
endif()
set(sodium_src ${sodium_tree}/src/libsodium)
if(NOT EXISTS ${sodium_tree}/configure.ac OR NOT EXISTS ${sodium_src}/include/sodium.h)
  message(FATAL_ERROR "${sodium_tree} holds no libsodium sources (configure.ac, src/libsodium)")
endif()

# sodium/version.h as configure writes it, from the numbers configure.ac holds.
file(READ ${sodium_tree}/configure.ac configure_ac)
string(REGEX MATCH "AC_INIT\\(\\[libsodium\\],\\[([0-9.]+)\\]" _ "${configure_ac}")
set(VERSION ${CMAKE_MATCH_1})
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MAJOR=([0-9]+)" _ "${configure_ac}")
set(SODIUM_LIBRARY_VERSION_MAJOR ${CMAKE_MATCH_1})
string(REGEX MATCH "SODIUM_LIBRARY_VERSION_MINOR=([0-9]+)" _ "${configure_ac}")
set(SODIUM_LIBRARY_VERSION_MINOR ${CMAKE_MATCH_1})
if(NOT VERSION OR NOT SODIUM_LIBRARY_VERSION_MAJOR OR NOT SODIUM_LIBRARY_VERSION_MINOR)
  message(FATAL_ERROR "${sodium_tree}/configure.ac names no libsodium version")
endif()
set(SODIUM_LIBRARY_MINIMAL_DEF "")
# The headers as an installation has them, version.h beside the others that it includes.
set(sodium_include ${CMAKE_BINARY_DIR}/sodium-include)
file(COPY ${sodium_src}/include/ DESTINATION ${sodium_include} FILES_MATCHING PATTERN *.h)
configure_file(${sodium_src}/include/sodium/version.h.in ${sodium_include}/sodium/version.h @ONLY)

# The machine's facts that configure would find. The assembly (.S) is for ELF systems only.
enable_language(C)
include(CheckCSourceCompiles)
check_c_source_compiles("unsigned __int128 wide; int main(void) { return (int) wide; }" KVW_SODIUM_INT128)
set(sodium_facts CONFIGURED=1 HAVE_C_VARARRAYS)
if(CMAKE_C_BYTE_ORDER STREQUAL BIG_ENDIAN)
  list(APPEND sodium_facts NATIVE_BIG_ENDIAN)
else()
  list(APPEND sodium_facts NATIVE_LITTLE_ENDIAN)
endif()
if(KVW_SODIUM_INT128)
  list(APPEND sodium_facts HAVE_TI_MODE)
endif()

file(GLOB_RECURSE sodium_sources CONFIGURE_DEPENDS ${sodium_src}/*.c)
add_library(kvw_sodium STATIC ${sodium_sources})
# Its files keep names of their own in their static functions, which one unity source would mix.
set_target_properties(kvw_sodium PROPERTIES UNITY_BUILD OFF)
target_include_directories(kvw_sodium SYSTEM PUBLIC ${sodium_include})
# Its own sources include their neighbours' headers by their names alone.
target_include_directories(kvw_sodium PRIVATE ${sodium_include}/sodium)
target_compile_definitions(kvw_sodium PUBLIC SODIUM_STATIC PRIVATE ${sodium_facts})
# Not our code: its warnings are not ours to fix.
target_compile_options(kvw_sodium PRIVATE -O2 -w)
# randombytes draws from the system's generator (RtlGenRandom, in advapi32).
target_link_libraries(kvw_sodium PUBLIC advapi32)
