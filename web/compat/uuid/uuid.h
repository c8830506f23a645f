// <uuid/uuid.h> for Emscripten, whose uuid.h has only uuid_generate (from
// the browser's crypto random source: a random uuid already).
#pragma once

#include_next <uuid/uuid.h>

inline void uuid_generate_random(uuid_t out) { uuid_generate(out); }
