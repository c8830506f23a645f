#include "engine/ui/Text.h"

// Text has no behaviour of its own yet; drawing reads `text` and `color`.
