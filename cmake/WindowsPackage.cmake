# The Windows command line as a zip: kvw7310-cli.exe with the sample catalogue beside it, as
# the program looks for its data files in its own folder. `cmake --build build-windows
# --target package` writes kvw7310-<version>-win64.zip into the build folder.
install(TARGETS kvw7310-cli RUNTIME DESTINATION .)
file(GLOB windows_data_files ${PROJECT_SOURCE_DIR}/data/*.sav ${PROJECT_SOURCE_DIR}/data/*.inf
     ${PROJECT_SOURCE_DIR}/data/*.kcs ${PROJECT_SOURCE_DIR}/data/*.hex)
install(FILES ${windows_data_files} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kvw7310)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_VENDOR "KVW7310 Writer")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
