// The table of a backend's services, written from the list: each service
// from the namespace its `where` names, `backend` being the includer's
// alias for its own service namespace; the file and sound services come
// from common/ and audio/. Included once, by the backend's services.cpp,
// which it gives BackendServices: a binary links exactly one backend.
#include "platform/audio/engine.h"
#include "platform/common/files.h"
#include "platform/services.h"

namespace {

constexpr PlatformServices Table{
#define ZV_SERVICE(field, Function, where, ...) .field = &where::Function,
#include "platform/service_list.h"
};

}  // namespace

const PlatformServices& BackendServices() { return Table; }
