# `cmake --install build --prefix P` lays the game out as a desktop package:
#   P/bin/wreckoning                                      the game
#   P/share/wreckoning/Resources/…                        its assets (found relative to the executable)
#   P/share/applications/wreckoning.desktop               the desktop entry
#   P/share/icons/hicolor/256x256/apps/wreckoning.png     its icon (tools/uisprites/make_app_icon.py)
include(GNUInstallDirs)
install(TARGETS wreckoning RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/Resources DESTINATION ${CMAKE_INSTALL_DATADIR}/wreckoning)
install(FILES ${CMAKE_SOURCE_DIR}/dist/wreckoning.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/wreckoning.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
