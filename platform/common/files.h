// The text-file, folder and home-folder services of platform.h, shared by
// both backends (those of service_list.h marked `common`); each backend's
// table of services points at them.
#pragma once

#include "platform/platform.h"

namespace common {

#define ZV_OWN_SERVICES_common
#include "platform/own_services.h"

}  // namespace common
