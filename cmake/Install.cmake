# Installation and the Debian package: the program, its desktop entry, its icon (drawn from
# the executable's icon resource at build time) and its manual page.
include(GNUInstallDirs)

add_executable(picture_png platform/tools/picture_png.cpp)
target_link_libraries(picture_png PRIVATE orvel_gpi orvel_base orvel_platform_internal
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvel_resources>")
orvel_warnings(picture_png)

set(ORVEL_ICON_PNG ${CMAKE_BINARY_DIR}/orvel.png)
add_custom_command(OUTPUT ${ORVEL_ICON_PNG}
                   COMMAND picture_png 1 48 ${ORVEL_ICON_PNG}
                   DEPENDS picture_png
                   COMMENT "Drawing the desktop icon from icon resource 1")
add_custom_target(orvel_icon ALL DEPENDS ${ORVEL_ICON_PNG})

install(TARGETS orvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry starts the bar through orvel-session, which moves to its settings folder.
install(PROGRAMS data/orvel-session DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/orvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVEL_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
# The manual page carries the project's VERSION.
configure_file(data/orvel.1.in ${CMAKE_BINARY_DIR}/orvel.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/orvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Orvel developers <orvel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small floating status bar for the X11 desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvel shows the date, time, free memory, swap, up time, free disk space and the number of messages in a POP3 mailbox in one line that floats above the other windows.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libssl3 is loaded by the first mail check over TLS, so the binary does not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libssl3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
