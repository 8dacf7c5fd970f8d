# The Debian package: cpack -G DEB in the build folder (scripts/build-deb.sh does it and checks
# the result with lintian). Its Depends come from the libraries the programs really load.
set(PAGINOR_MAINTAINER "Paginor developers <packaging@paginor.org>")

# A packaged program keeps its licence terms and history where Debian looks for them.
set(PAGINOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/paginor)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog
  @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 --no-name --force --keep ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package-changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DESTINATION ${PAGINOR_DOC_DIR})
# What lintian is told of the launcher's static linking, and why.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME paginor)

set(CPACK_PACKAGE_NAME paginor)
set(CPACK_PACKAGE_VENDOR "the Paginor developers")
set(CPACK_PACKAGE_CONTACT ${PAGINOR_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bind a folder of HTML pages into a stand-alone e-book")
set(CPACK_PACKAGE_DESCRIPTION "Paginor turns a folder of HTML pages, pictures and sounds into one executable
e-book that shows those pages in its own browser window. The compiler bindwork
offers a window and a command line (bindwork compile); the author decides the
e-book's caption, size, buttons and menus, printing and copying, passwords and
enciphered pages.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The viewer loads SDL_mixer by its name when it first plays a sound, which the libraries the
# programs name do not show; Debian's package carries its soname.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libsdl2-mixer-2.0-0)
# MIDI page sounds need a General MIDI sound font; Chromium's helper process comes with
# WebEngine's own dependencies.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS timgm6mb-soundfont)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Stripping bindwork would cut off the viewer appended to it.
set(CPACK_STRIP_FILES OFF)
include(CPack)
