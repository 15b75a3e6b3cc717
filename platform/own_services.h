// Declares, in the namespace that includes it, the services of platform.h
// that a backend defines itself (those of service_list.h marked `backend`),
// each with the type of its platform.h function. A backend includes it
// inside its own service namespace, after platform.h; its table points at
// these.

[[noreturn]] void ExitProcess(int status);
#define ZV_OWN_SERVICE_backend(Function) decltype(::Function) Function;
#define ZV_OWN_SERVICE_common(Function)
#define ZV_OWN_SERVICE_audio(Function)
#define ZV_SERVICE(field, Function, where) ZV_OWN_SERVICE_##where(Function)
#include "platform/service_list.h"
#undef ZV_OWN_SERVICE_backend
#undef ZV_OWN_SERVICE_common
#undef ZV_OWN_SERVICE_audio
