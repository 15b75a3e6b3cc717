// The headless backend's table of services: the default of every binary
// that links this backend.
#include "platform/headless/internal.h"

namespace backend = headless::service;

#include "platform/backend_table.h"
