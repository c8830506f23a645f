# Every library comes from a Debian package (scripts/deps.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SDL2 REQUIRED)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GL REQUIRED IMPORTED_TARGET gl)

add_library(slimetoy_deps INTERFACE)
target_link_libraries(slimetoy_deps INTERFACE
  Threads::Threads ZLIB::ZLIB PNG::PNG JPEG::JPEG Freetype::Freetype
  nlohmann_json::nlohmann_json SDL2::SDL2 PkgConfig::EGL PkgConfig::GL ${CMAKE_DL_LIBS})

if(SLIMETOY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SLIMETOY_BENCH)
  find_package(benchmark REQUIRED)
endif()
