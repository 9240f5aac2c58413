# toml++ for the Windows build (kvw_tomlplusplus), header-only. A cross build from Debian copies
# the headers of Debian's libtomlplusplus-dev (they are the same on every architecture) into the
# build folder, so the Windows compiler sees toml++ and nothing else of the machine's
# /usr/include; a build on Windows names the folder that holds toml++/ instead
# (-DKVW_TOMLPLUSPLUS_INCLUDE=..., the include folder of a release).
set(KVW_TOMLPLUSPLUS_INCLUDE "" CACHE PATH "Folder that holds toml++/; empty: Debian's libtomlplusplus-dev")
if(KVW_TOMLPLUSPLUS_INCLUDE)
  set(toml_include ${KVW_TOMLPLUSPLUS_INCLUDE})
elseif(CMAKE_HOST_WIN32)
  message(FATAL_ERROR "name the folder that holds toml++/: -DKVW_TOMLPLUSPLUS_INCLUDE=DIR")
else()
  set(debian_headers /usr/include/toml++)
  if(NOT EXISTS ${debian_headers}/toml.h)
    message(FATAL_ERROR "${debian_headers} is missing: install libtomlplusplus-dev")
  endif()
  set(toml_include ${CMAKE_BINARY_DIR}/tomlplusplus)
  file(COPY ${debian_headers} DESTINATION ${toml_include})
endif()
if(NOT IS_DIRECTORY ${toml_include}/toml++)
  message(FATAL_ERROR "${toml_include} holds no toml++ folder")
endif()

add_library(kvw_tomlplusplus INTERFACE)
target_include_directories(kvw_tomlplusplus SYSTEM INTERFACE ${toml_include})
