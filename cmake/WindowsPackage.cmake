# The Windows command line as a zip: kvw7310-cli.exe with the sample catalogue beside it (the
# install rules put them in one folder on Windows), so the unpacked folder is a portable copy.
# `cmake --build build-windows --target package` writes kvw7310-<version>-win64.zip into the
# build folder.
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME kvw7310)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_VENDOR "KVW7310 Writer")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
