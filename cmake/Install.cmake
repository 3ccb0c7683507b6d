# What `cmake --install` puts under the prefix, and the Debian package that
# `cpack -G DEB` makes of it.

include(GNUInstallDirs)

# The desktop's name for the program: the desktop entry, the icon and the
# AppStream metainfo are named after it.
set(ZV_APP_ID io.github.zorventala.Zorventala)
set(ZV_HOMEPAGE_URL "https://github.com/zorventala/zorventala" CACHE STRING "The project's home page, for the metainfo")
set(ZV_SCREENSHOT_URL "https://raw.githubusercontent.com/zorventala/zorventala/main/data/screenshot.png"
    CACHE STRING "Where data/screenshot.png is published, for the metainfo")
set(ZV_PACKAGE_MAINTAINER "Zorventala developers" CACHE STRING "The Debian package's maintainer")

install(TARGETS zorventala-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

include(${CMAKE_CURRENT_LIST_DIR}/ManPages.cmake)

set(CPACK_PACKAGE_NAME zorventala)
set(CPACK_PACKAGE_VENDOR "Zorventala")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-player puzzle on a 6x6 board with the exact distance of every placement")
set(CPACK_PACKAGE_DESCRIPTION
    "Ten identical pieces must reach the staircase in the top-right corner of a 6x6 board.
The window shows the distance of any placement to the goal, every legal move
with the length of the game after it, optimal lines and puzzles of a chosen
difficulty; zorventala-cli answers the same from the command line.")
set(CPACK_PACKAGE_CONTACT "${ZV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZV_HOMEPAGE_URL}")
# The libraries come from the binaries; the window's font is no library.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-dejavu-core)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
