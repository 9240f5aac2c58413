# The libraries of Debian that the job layer builds on, under the names it links: libsodium (the
# signatures and hashes) and toml++ (the job file, used header-only). The Windows cross build
# defines the same names from its own copies.
if(NOT WIN32)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
  add_library(kvw_sodium INTERFACE)
  target_link_libraries(kvw_sodium INTERFACE PkgConfig::SODIUM)

  # Debian's package also ships a compiled toml++, built with exceptions; the job layer compiles
  # the headers into itself without them, so the library is left alone.
  find_path(KVW_TOMLPLUSPLUS_DIR toml++/toml.h REQUIRED)
  add_library(kvw_tomlplusplus INTERFACE)
  target_include_directories(kvw_tomlplusplus SYSTEM INTERFACE ${KVW_TOMLPLUSPLUS_DIR})
endif()
