# `cmake --install BUILD [--prefix DIR]`: the programs, the built asset tree
# and a desktop entry with its icon, in the usual places (GNUInstallDirs):
#   bin/slimetoy, bin/slimetoy-cli
#   share/slimetoy/assets/...                 (found by the installed program)
#   share/applications/slimetoy.desktop
#   share/icons/hicolor/{64x64,256x256}/apps/slimetoy.png
include(GNUInstallDirs)

set(SLIMETOY_ASSET_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/slimetoy/assets")
# The installed program looks for its assets relative to its own folder.
file(RELATIVE_PATH assets_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/slimetoy/assets")
target_compile_definitions(slimetoy_engine_core PRIVATE "SLIMETOY_INSTALLED_ASSETS=\"${assets_from_bin}\"")

install(TARGETS slimetoy slimetoy-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(DIRECTORY "${PROJECT_BINARY_DIR}/assets/" DESTINATION "${SLIMETOY_ASSET_INSTALL_DIR}")

foreach(size 64 256)
  install(FILES "${PROJECT_BINARY_DIR}/assets/UIImages/UI/AppIcon${size}.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME slimetoy.png)
endforeach()

set(desktop_out "${PROJECT_BINARY_DIR}/install/slimetoy.desktop")
install(CODE "
  set(DESKTOP_IN \"${PROJECT_SOURCE_DIR}/app/slimetoy.desktop.in\")
  set(DESKTOP_OUT \"${desktop_out}\")
  set(BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake\")
")
install(FILES "${desktop_out}" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
