/*
 * Gives the page's address in the browser build, elsewhere an empty string.
 */
#include "engine/platform/PageAddress.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/web/Page.h"
#endif

namespace engine {

std::string PageAddress() {
#ifdef __EMSCRIPTEN__
  return page::Address();
#else
  return {};
#endif
}

}  // namespace engine
