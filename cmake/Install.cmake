# Installation and the Debian package.
#
# The program goes to bin beside vornix-desktop, the desktop entry's command: it starts the
# program in ${XDG_DATA_HOME:-~/.local/share}/vornix, so the two data files of a menu start
# land in the user's own folder. Started from a shell, vornix works in the current folder.
include(GNUInstallDirs)

install(TARGETS vornix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(PROGRAMS ${PROJECT_SOURCE_DIR}/assets/vornix-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/vornix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/vornix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/vornix-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME vornix.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornix)
set(CPACK_PACKAGE_VENDOR "Vornix")
set(CPACK_PACKAGE_CONTACT "Vornix <support@vornix.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Body weight assistant with a Traditional Chinese interface")
set(CPACK_PACKAGE_DESCRIPTION
    "Vornix computes an ideal weight by one of six methods, classifies the body type,\n\
keeps a weight log of the last 30 days and draws it as a control chart.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://vornix.example.com/")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The Qt libraries, libstdc++ and libc come from dpkg-shlibdeps; what is loaded at run time
# rather than linked is named here: the platform plugins, the Ming font, Qt's own zh_TW texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-arphic-uming | fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
include(CPack)
