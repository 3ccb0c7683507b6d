# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of it.

include(GNUInstallDirs)

# The desktop's name for the program: the desktop entry, the icon and the
# AppStream metainfo are named after it.
set(ZV_APP_ID io.github.zorventala.Zorventala)
set(ZV_HOMEPAGE_URL "https://github.com/zorventala/zorventala" CACHE STRING "The project's home page, for the metainfo")
set(ZV_SCREENSHOT_URL "https://raw.githubusercontent.com/zorventala/zorventala/main/data/screenshot.png"
    CACHE STRING "Where data/screenshot.png is published, for the metainfo")
set(ZV_PACKAGE_MAINTAINER "Zorventala developers <zorventala@example.org>"
    CACHE STRING "The Debian package's maintainer, with an address")
# The Debian revision of the package; packaging/debian/changelog's newest
# entry must be this version.
set(ZV_DEBIAN_REVISION 1)
set(ZV_DEBIAN_VERSION ${PROJECT_VERSION}-${ZV_DEBIAN_REVISION})
set(ZV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zorventala)

install(TARGETS zorventala-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# What Debian asks of every package: the licence, a changelog compressed
# reproducibly (no name, no time stamp), and lintian told of a finding that is
# the design.
file(STRINGS packaging/debian/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^zorventala \\(${ZV_DEBIAN_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog starts '${changelog_head}', not with version ${ZV_DEBIAN_VERSION}")
endif()
find_program(GZIP gzip REQUIRED)
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${changelog_gz}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog
  COMMENT "changelog.Debian.gz")
add_custom_target(debian_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${changelog_gz} packaging/debian/copyright DESTINATION ${ZV_DOC_DIR})
install(FILES packaging/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME zorventala)

if(ZV_WITH_WINDOW)
  install(TARGETS zorventala RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${ZV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES data/${ZV_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 48 64 128 256)
    install(FILES data/icons/${size}x${size}/${ZV_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  configure_file(data/${ZV_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/generated/${ZV_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/generated/${ZV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# A stripped program keeps the compilers' version notes unless told, which
# Debian's own packages drop.
set(stripped_programs zorventala-cli)
if(ZV_WITH_WINDOW)
  list(APPEND stripped_programs zorventala)
endif()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program ${stripped_programs})
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)

set(CPACK_PACKAGE_NAME zorventala)
set(CPACK_PACKAGE_VENDOR "Zorventala")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-player puzzle on a 6x6 board with the exact distance of every placement")
set(CPACK_PACKAGE_DESCRIPTION
    "Ten identical pieces must reach the staircase in the top-right corner of a
6x6 board. The window shows the distance of any placement to the goal, every
legal move with the length of the game after it, optimal lines and puzzles of
a chosen difficulty; zorventala-cli answers the same from the command line.")
set(CPACK_PACKAGE_CONTACT "${ZV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZV_PACKAGE_MAINTAINER}")
# Not games: Debian's games live in /usr/games, these programs in /usr/bin
# with every other program a desktop entry or a script calls by name.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZV_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZV_HOMEPAGE_URL}")
# The libraries come from the binaries; the window's font is no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
