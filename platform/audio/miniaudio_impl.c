// The miniaudio implementation, compiled once. Its feature switches
// (MA_NO_*) are set on the target so every includer sees the same layout.
#define MINIAUDIO_IMPLEMENTATION
#include "miniaudio.h"
