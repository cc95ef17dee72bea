# SPDX-License-Identifier: GPL-3.0-or-later
# Installation; the Debian package is built from debian/ with dpkg-buildpackage.
#
# The program goes to bin beside vornix-desktop, the desktop entry's command: it runs
# "vornix --desktop", which works in ${XDG_DATA_HOME:-~/.local/share}/vornix, so the two data
# files of a menu start land in the user's own folder. Started from a shell, vornix works in
# the current folder.
include(GNUInstallDirs)

install(TARGETS vornix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/assets/vornix-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/com.example.vornix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/com.example.vornix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/vornix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/vornix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vornix.png)
endforeach()

add_subdirectory(man)
