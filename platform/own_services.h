// Declares, in the namespace that includes it, the services of platform.h
// that live there (service_list.h's `where`), each with the type of its
// platform.h function; the tables of services point at these. Included
// after platform.h, with one of these defined:
// - ZV_OWN_SERVICES_backend: inside a backend's own service namespace;
// - ZV_OWN_SERVICES_common: inside namespace common (common/files.h);
// - ZV_OWN_SERVICES_audio: inside namespace audio (audio/engine.h).

#define ZV_OWN_DECLARE(Function) decltype(::Function) Function;
#define ZV_OWN_SKIP(Function)

#ifdef ZV_OWN_SERVICES_backend
#define ZV_OWN_backend ZV_OWN_DECLARE
// Never returns, which its type does not say.
[[noreturn]] void ExitProcess(int status);
#else
#define ZV_OWN_backend ZV_OWN_SKIP
#endif
#ifdef ZV_OWN_SERVICES_common
#define ZV_OWN_common ZV_OWN_DECLARE
#else
#define ZV_OWN_common ZV_OWN_SKIP
#endif
#ifdef ZV_OWN_SERVICES_audio
#define ZV_OWN_audio ZV_OWN_DECLARE
#else
#define ZV_OWN_audio ZV_OWN_SKIP
#endif

#define ZV_SERVICE(field, Function, where, ...) ZV_OWN_##where(Function)
#include "platform/service_list.h"

#undef ZV_OWN_DECLARE
#undef ZV_OWN_SKIP
#undef ZV_OWN_backend
#undef ZV_OWN_common
#undef ZV_OWN_audio
#undef ZV_OWN_SERVICES_backend
#undef ZV_OWN_SERVICES_common
#undef ZV_OWN_SERVICES_audio
