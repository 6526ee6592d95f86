# cmake --install: the program as a desktop application.
#   <prefix>/bin                      reelhouse, reelhouse-cli, reelhouse-demo, reelhouse-enroller
#   <prefix>/lib/reelhouse            Panswap.so, WavDest.so and enroller beside them (enroller
#                                     copies the plugins it finds beside itself)
#   <prefix>/share/reelhouse          deck1, cassettes (visual data), translations, screenshot
#   <prefix>/share/applications, mime/packages, metainfo, icons/hicolor, man/man1
# The program finds its plugins and data from its own place (src/app/ProgramFolders.h).
include(GNUInstallDirs)

install(TARGETS reelhouse reelhouse-cli reelhouse-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS reelhouse_panswap_plugin reelhouse_wavdest_plugin
        LIBRARY DESTINATION ${REELHOUSE_INSTALL_PLUGINDIR})
install(TARGETS enroller RUNTIME DESTINATION ${REELHOUSE_INSTALL_PLUGINDIR})
file(RELATIVE_PATH enroller_from_bin /${CMAKE_INSTALL_BINDIR} /${REELHOUSE_INSTALL_PLUGINDIR}/enroller)
install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/reelhouse-enroller\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${enroller_from_bin}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")

# Qt's Japanese texts, for systems whose Qt has no Japanese translations installed.
find_file(REELHOUSE_QTBASE_JA qtbase_ja.qm
          PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
          NO_DEFAULT_PATH)
if(REELHOUSE_QTBASE_JA)
    install(FILES ${REELHOUSE_QTBASE_JA} DESTINATION ${REELHOUSE_INSTALL_DATADIR}/translations)
endif()

set(desktop_id org.reelhouse.Reelhouse)
set(desktop_source ${PROJECT_SOURCE_DIR}/desktop)
# The desktop entry names the installed executable by its full path, which is known only when
# installing (cmake --install --prefix may choose another prefix than the build did).
install(CODE "
    set(REELHOUSE_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/reelhouse\")
    configure_file(\"${desktop_source}/${desktop_id}.desktop.in\"
                   \"${CMAKE_BINARY_DIR}/desktop/${desktop_id}.desktop\" @ONLY)
    file(INSTALL \"${CMAKE_BINARY_DIR}/desktop/${desktop_id}.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
configure_file(${desktop_source}/${desktop_id}.metainfo.xml
               ${CMAKE_BINARY_DIR}/desktop/${desktop_id}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${desktop_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_source}/${desktop_id}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${desktop_id}.xml)
install(FILES ${PROJECT_SOURCE_DIR}/src/app/icons/reelhouse.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${desktop_id}.svg)
install(DIRECTORY ${CMAKE_BINARY_DIR}/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_BINARY_DIR}/desktop/screenshot.png
        DESTINATION ${REELHOUSE_INSTALL_DATADIR}/screenshots RENAME main.png)
foreach(page reelhouse.1 reelhouse-cli.1)
    configure_file(${desktop_source}/man/${page} ${CMAKE_BINARY_DIR}/desktop/man/${page} @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/desktop/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
