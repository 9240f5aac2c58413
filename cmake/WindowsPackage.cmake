# The Windows command line as a zip and as an installer. The zip holds kvw7310-cli.exe with the
# sample catalogue beside it (the install rules put them in one folder on Windows), so the
# unpacked folder is a portable copy. The installer (Debian's NSIS, when makensis is there) puts
# the same folder under Program Files, which the program cannot write: it runs in installed
# mode there, its own files in the user's folders. `cmake --build build-windows --target package`
# writes kvw7310-<version>-win64.zip and kvw7310-<version>-win64.exe into the build folder.
set(CPACK_GENERATOR ZIP)
find_program(KVW_MAKENSIS makensis)
if(KVW_MAKENSIS)
  list(APPEND CPACK_GENERATOR NSIS)
endif()
set(CPACK_PACKAGE_NAME kvw7310)
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_VENDOR "KVW7310 Writer")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "KVW7310 Writer")
set(CPACK_NSIS_PACKAGE_NAME "KVW7310 Writer")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer, as the program is: it also runs where Windows (or Wine) has no 32-bit part.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
include(CPack)
