# `cmake --install` on Linux: the program, its menu entry and link handler, the AppStream
# description, the icons (the same picture as the Windows icon, scaled from
# res/talvex.xpm), the manual page made from --help, and the examples under
# <prefix>/share/talvex-launcher, where the installed program looks for its read-only
# files (sounds a player or packager adds there are played). The font is the system's.
include(GNUInstallDirs)

install(TARGETS talvex-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/res/linux/org.talvex.Launcher.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/res/linux/org.talvex.Launcher.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/org.talvex.Launcher.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/org.talvex.Launcher.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/talvex-launcher/examples)

find_program(TALVEX_CONVERT convert)
if(TALVEX_CONVERT)
  set(icons)
  foreach(size 48 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}/talvex-launcher.png)
    # Nearest-neighbour scaling keeps the picture's hard pixel edges; -strip keeps the
    # file free of dates, so two builds make the same bytes.
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
      COMMAND ${TALVEX_CONVERT} ${CMAKE_SOURCE_DIR}/res/talvex.xpm -filter point
              -resize ${size}x${size} -strip ${png}
      DEPENDS ${CMAKE_SOURCE_DIR}/res/talvex.xpm VERBATIM)
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    list(APPEND icons ${png})
  endforeach()
  add_custom_target(talvex_icons ALL DEPENDS ${icons})
else()
  message(STATUS "ImageMagick's convert not found: the icons are not installed")
endif()

set(TALVEX_MAN ${CMAKE_BINARY_DIR}/talvex-launcher.6)
add_custom_command(OUTPUT ${TALVEX_MAN}
  COMMAND ${CMAKE_SOURCE_DIR}/tools/man_page.sh $<TARGET_FILE:talvex-launcher> ${PROJECT_VERSION} ${TALVEX_MAN}
  DEPENDS talvex-launcher ${CMAKE_SOURCE_DIR}/tools/man_page.sh VERBATIM)
add_custom_target(talvex_man ALL DEPENDS ${TALVEX_MAN})
install(FILES ${TALVEX_MAN} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
