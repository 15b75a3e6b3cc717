// The platform's services as a table: one entry per function of platform.h,
// with the same parameters. The program never includes this header: it
// calls the functions of platform.h, which (platform/dispatch.cpp) forward
// every call to the active table.
//
// Each backend provides its table, BackendServices, and a binary links
// exactly one backend, so that table is the default. A layer that wraps a
// table (the recording and playback layers of platform/recording/) is made
// active by the top level (app/, tools/, tests) before the program starts,
// on the main thread; the program cannot tell.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One pointer per function of platform.h, of that function's type: a layer
// or backend fills it from the list of services (service_list.h).
struct PlatformServices {
#define ZV_SERVICE(field, Function, ...) decltype(&::Function) field;
#include "platform/service_list.h"
};

// The table of the backend linked into the binary (defined by the backend).
const PlatformServices& BackendServices();
// The table platform.h forwards to: BackendServices until another is set.
const PlatformServices& ActiveServices();
// Makes services the active table; null goes back to BackendServices. The
// table must outlive its use.
void UsePlatformServices(const PlatformServices* services);
