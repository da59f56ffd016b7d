# The Debian package: everything `cmake --install` puts under the prefix (the
# programs, and docs/CMakeLists.txt's pages, guide and examples), under /usr.
# `cpack -G DEB` in the build directory (or `cmake --build build --target
# package`) makes brimo_VERSION_ARCH.deb, VERSION being the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brimo)
set(CPACK_PACKAGE_VENDOR "the brimo developers")
set(CPACK_PACKAGE_CONTACT "the brimo developers <brimo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "workbench for the BASIC Brimo module: editor, compiler, download and DEBUG display")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "brimo is a full-screen text-mode workbench for the BASIC Brimo module, a small
 microcontroller that runs compact BASIC programs from a 256-byte EEPROM. It
 edits BASIC source, compiles it into the module's program image, downloads it
 over a two-wire printer-port link with read-back verification and shows the
 values that the running program reports with DEBUG. Without a printer port it
 runs programs on a simulated module. brimoc compiles, dumps and runs programs
 from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies (ncursesw, and the C++ runtime where a program
# does not carry it) come from dpkg-shlibdeps, so they match the system the
# package was built on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS man-db)
include(CPack)
