# The browser build (Emscripten): the libraries come from SLIMETOY_WEB_PREFIX,
# built from Debian's source packages by scripts/web-deps.sh, under the same
# target names as the desktop's packages, so the layers link them alike.
set(SLIMETOY_WEB_PREFIX "" CACHE PATH "Libraries built for the browser (scripts/web-deps.sh)")
if(NOT EXISTS "${SLIMETOY_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in SLIMETOY_WEB_PREFIX='${SLIMETOY_WEB_PREFIX}': build with scripts/web.sh")
endif()

function(slimetoy_web_library target)
  add_library(${target} INTERFACE IMPORTED)
  set(libs)
  foreach(name IN LISTS ARGN)
    list(APPEND libs "${SLIMETOY_WEB_PREFIX}/lib/lib${name}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
    INTERFACE_INCLUDE_DIRECTORIES "${SLIMETOY_WEB_PREFIX}/include")
endfunction()

slimetoy_web_library(ZLIB::ZLIB z)
slimetoy_web_library(PNG::PNG png)
target_link_libraries(PNG::PNG INTERFACE ZLIB::ZLIB)
slimetoy_web_library(JPEG::JPEG jpeg)
slimetoy_web_library(Freetype::Freetype freetype)
target_link_libraries(Freetype::Freetype INTERFACE PNG::PNG ZLIB::ZLIB)
set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  "${SLIMETOY_WEB_PREFIX}/include/freetype2")
slimetoy_web_library(SDL2::SDL2 SDL2)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${SLIMETOY_WEB_PREFIX}/include/SDL2")
slimetoy_web_library(PkgConfig::NETTLE nettle)
slimetoy_web_library(nlohmann_json::nlohmann_json)
# WebGL 2 and uuid_generate come with Emscripten; one thread, so no thread library.
add_library(PkgConfig::GL INTERFACE IMPORTED)
add_library(PkgConfig::UUID INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

# libc++ 13 lacks a few C++20 pieces the code uses (<coroutine>, std::bit_cast,
# floating-point to_chars/from_chars): web/compat bridges them, searched first.
add_compile_options(-fexceptions "SHELL:-isystem ${PROJECT_SOURCE_DIR}/web/compat")
# WebAssembly's 128-bit SIMD, with the code's SSE2 paths through Emscripten's
# headers (the spring pass, the tint, pixel conversions): the slime's step
# takes about 0.7 of its scalar time. Browsers have it since 2021-2023
# (Chrome 91, Firefox 89, Safari 16.4); an older one cannot compile the
# module and the page says the toy cannot start.
add_compile_options(-msimd128 -msse2)
add_link_options(-fexceptions)
# clang names the shadow warning differently; the coroutine bridge is meant.
list(REMOVE_ITEM SLIMETOY_WARNINGS -Wshadow=local)
list(APPEND SLIMETOY_WARNINGS -Wshadow-uncaptured-local -Wno-deprecated-experimental-coroutine)
# Emscripten's own SDL 1 stands down: the toy links SDL2 from the prefix.
add_compile_options("SHELL:-s USE_SDL=0")
add_link_options("SHELL:-s USE_SDL=0")
