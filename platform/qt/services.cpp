// The Qt backend's table of services: the default of every binary that
// links this backend.
#include "platform/audio/engine.h"
#include "platform/common/files.h"
#include "platform/qt/internal.h"
#include "platform/services.h"

namespace {

namespace backend = qtbackend::service;

constexpr PlatformServices Table{
#define ZV_SERVICE(field, Function, where, ...) .field = &where::Function,
#include "platform/service_list.h"
};

}  // namespace

const PlatformServices& BackendServices() { return Table; }
