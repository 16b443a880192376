# Installation and the Debian package: the program and the script that starts it from the
# desktop, its desktop entry, its icons (drawn from the executable's icon resource at build
# time), its manual page, and the package's copyright file and changelog.
include(GNUInstallDirs)

add_executable(picture_png platform/tools/picture_png.cpp)
target_link_libraries(picture_png PRIVATE orvel_gpi orvel_base orvel_platform_internal
                      "$<LINK_LIBRARY:WHOLE_ARCHIVE,orvel_resources>")
orvel_warnings(picture_png)

# The sizes desktops look for in the hicolor theme.
set(ORVEL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(ORVEL_ICON_PNGS)
foreach(size ${ORVEL_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/orvel.png)
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
                     COMMAND picture_png 1 ${size} ${png}
                     DEPENDS picture_png
                     COMMENT "Drawing the ${size}-pixel desktop icon from icon resource 1")
  list(APPEND ORVEL_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page carries the project's VERSION; it is installed compressed, with no name or
# time stamp in the gzip header, so that two builds give the same bytes.
configure_file(data/orvel.1.in ${CMAKE_BINARY_DIR}/orvel.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/orvel.1.gz
                   COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/orvel.1 > ${CMAKE_BINARY_DIR}/orvel.1.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/orvel.1
                   COMMENT "Compressing the manual page")
# orvel-session is described on the same page.
file(CREATE_LINK orvel.1.gz ${CMAKE_BINARY_DIR}/orvel-session.1.gz SYMBOLIC)

# The package's copyright file, in Debian's machine-readable form, from LICENSE.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE ORVEL_LICENSE_LINES)
set(ORVEL_COPYRIGHT_HOLDER)
set(ORVEL_LICENSE_TEXT)
set(ORVEL_LICENSE_BODY FALSE)
foreach(line IN LISTS ORVEL_LICENSE_LINES)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(ORVEL_COPYRIGHT_HOLDER ${CMAKE_MATCH_1})
    set(ORVEL_LICENSE_BODY TRUE)
  elseif(ORVEL_LICENSE_BODY)
    if(line STREQUAL "")
      string(APPEND ORVEL_LICENSE_TEXT "\n .")
    else()
      string(APPEND ORVEL_LICENSE_TEXT "\n ${line}")
    endif()
  endif()
endforeach()
if(NOT ORVEL_COPYRIGHT_HOLDER)
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
string(REGEX REPLACE "^\n \\.\n" "\n" ORVEL_LICENSE_TEXT "${ORVEL_LICENSE_TEXT}")
configure_file(data/copyright.in ${CMAKE_BINARY_DIR}/copyright @ONLY)

# The package's changelog, compressed as Debian keeps it.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/data/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
                   DEPENDS ${CMAKE_SOURCE_DIR}/data/changelog
                   COMMENT "Compressing the package's changelog")

add_custom_target(orvel_data ALL DEPENDS ${ORVEL_ICON_PNGS} ${CMAKE_BINARY_DIR}/orvel.1.gz
                                         ${CMAKE_BINARY_DIR}/changelog.gz)

install(TARGETS orvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The desktop entry starts the bar through orvel-session, which moves to its settings folder.
install(PROGRAMS data/orvel-session DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/orvel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/orvel.1.gz ${CMAKE_BINARY_DIR}/orvel-session.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME orvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Orvel developers <developers@orvel.example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small floating status bar for the X11 desktop")
# Lines of at most 80 characters, as Debian's tools show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Orvel shows the date, the time, free memory, swap, up time, free disk space\n"
       "and the number of messages in a POP3 mailbox in one line, in a small window\n"
       "that floats above the other windows and snaps to the edges of the screen.\n"
       "\n"
       "A double click steps through the drives; an envelope at the bar's end turns\n"
       "green when new mail arrives and starts the mail reader. Everything is set in\n"
       "a settings notebook, and kept in one small file.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libssl3 is loaded by the first mail check over TLS, so the binary does not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libssl3")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
