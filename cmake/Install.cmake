# cmake --install build --prefix PREFIX puts the program folder under
# PREFIX/lib/pbxguide (program, manual, settings example, data file), a
# pbxguide and a pbxguide-cli command in PREFIX/bin, and a menu entry with its icon under
# PREFIX/share.

set(PBX_PROGRAM_DIR lib/pbxguide CACHE STRING "Program folder below the install prefix")

install(TARGETS pbxguide pbxguide-cli make-pricedb RUNTIME DESTINATION ${PBX_PROGRAM_DIR})
install(FILES ${PBX_HELP_PDF} ${PROJECT_SOURCE_DIR}/assets/settings.ini.example
        DESTINATION ${PBX_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/app.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME pbxguide.svg)
install(CODE "
  set(PBX_PROGRAM_DIR \"${PBX_PROGRAM_DIR}\")
  set(PBX_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/assets/desktop/pbxguide.desktop.in\")
  set(PBX_MAKE_PRICEDB \"$<TARGET_FILE:make-pricedb>\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallSteps.cmake\")
")

# cpack -G DEB (in the build folder) makes a Debian package installing to /usr.
set(CPACK_PACKAGE_NAME pbxguide)
set(CPACK_PACKAGE_VENDOR "Vantiro")
set(PBX_PACKAGE_CONTACT "pbxguide maintainers <root@localhost>" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${PBX_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hebrew guide to the office telephones of a TDA / TDE / NCP exchange")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, xdg-utils")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-postinst.in ${CMAKE_BINARY_DIR}/debian/postinst @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
