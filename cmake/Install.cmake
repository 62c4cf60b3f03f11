# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (`cpack -G DEB` in the build folder).
include(GNUInstallDirs)

set(dist ${PROJECT_SOURCE_DIR}/dist)
set(made ${PROJECT_BINARY_DIR}/dist)

# The manual page and the package's change log carry the project's version;
# both are installed compressed the way Debian wants (gzip -9, no name, no time).
configure_file(${dist}/taluvern.6.in ${made}/taluvern.6 @ONLY)
configure_file(${dist}/changelog.in ${made}/changelog.Debian @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file taluvern.6 changelog.Debian)
  add_custom_command(OUTPUT ${made}/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${made}/${file} > ${made}/${file}.gz
    DEPENDS ${made}/${file}
    VERBATIM)
endforeach()
add_custom_target(taluvern_docs ALL DEPENDS ${made}/taluvern.6.gz ${made}/changelog.Debian.gz)

# The Debian package puts it in games/ (scripts/build-package.sh), where
# Debian keeps the programs of its games section.
install(TARGETS taluvern RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/taluvern.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/taluvern_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME taluvern.png)
endforeach()
install(FILES ${made}/taluvern.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian's place for the licence is doc/<package>/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${made}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME taluvern)
set(CPACK_PACKAGE_VENDOR "The TALU VERN developers")
set(CPACK_PACKAGE_CONTACT "The TALU VERN developers <talu.vern@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time demo from 1997: a fish over rippling water, with music")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The same modes whatever the umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # taluvern_VERSION-1_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps finds SDL2, libopenmpt, libc, libstdc++
# After the summary line; CPack indents each line and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TALU VERN is a demo from 1997, brought to modern Linux as a native
program: a swimming, light-mapped, see-through fish over a rippling
underwater picture, a title scroller, and XM music.  Every pixel is
computed the way the original computed it.

It runs in a window or fullscreen; the s key saves the last frame.")
include(CPack)
