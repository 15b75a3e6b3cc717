// The Qt backend's table of services: the default of every binary that
// links this backend.
#include "platform/qt/internal.h"

namespace backend = qtbackend::service;

#include "platform/backend_table.h"
