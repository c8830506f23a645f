// Whether this build has worker threads. The browser build runs on the
// page's one thread (no SharedArrayBuffer needed, so any static host serves
// it): what the desktop hands to a worker runs there on the main thread, in
// slices between frames or at once.
#pragma once

namespace engine {

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kWorkerThreads = false;
#else
inline constexpr bool kWorkerThreads = true;
#endif

}  // namespace engine
