// Marks the library's public API: the shared object hides every other symbol.
#pragma once

#define PGRAPHIC_EXPORT __attribute__((visibility("default")))
