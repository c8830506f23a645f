// The address of the web page the toy runs in ("https://host/path/"), for
// links that open the toy; "" on the desktop, which has no page.
#pragma once

#include <string>

namespace engine {

std::string PageAddress();

}  // namespace engine
