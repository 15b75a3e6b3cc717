// The functions of platform.h, each forwarding to the active table of
// services (services.h), written from the list of services. Compiled into
// each backend's library, so that a binary has them exactly once, beside
// the one table that is its default.
#include "platform/platform.h"
#include "platform/services.h"

#include <cstddef>
#include <cstdlib>
#include <tuple>

namespace {

// Null stands for the backend's default table, so nothing has to be installed before the first
// call. The pointer is borrowed: whoever installs a table keeps it alive for as long as it is
// active.
const PlatformServices* active = nullptr;

// Every forwarder below asks here at each call instead of caching the table, so a switch made by
// UsePlatformServices takes effect from the very next call. BackendServices is consulted only
// while nothing is installed.
const PlatformServices& Active() { return active != nullptr ? *active : BackendServices(); }

// The result and the parameter types of a function of platform.h.
template <typename F>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Result = R;
    template <std::size_t I>
    using Parameter = std::tuple_element_t<I, std::tuple<A...>>;
};

}  // namespace

// Gives the table in force at this moment. The reference does not follow a later switch, so it can
// still reach the earlier table after another was installed. A replacement table that wants to
// pass a call on must go through such a reference: calling the public function again would land in
// the replacement itself.
const PlatformServices& ActiveServices() { return Active(); }

void UsePlatformServices(const PlatformServices* services) { active = services; }

// Function's definition with its platform.h types: parameter I is pI, each
// handed on as it came (a string taken by value is moved).
#define ZV_TYPE(Function, I) Signature<decltype(&::Function)>::Parameter<I>
#define ZV_PARAM(Function, I) ZV_TYPE(Function, I) p##I
#define ZV_ARG(Function, I) static_cast<ZV_TYPE(Function, I)&&>(p##I)
#define ZV_PARAMS_0(Function)
#define ZV_PARAMS_1(Function) ZV_PARAM(Function, 0)
#define ZV_PARAMS_2(Function) ZV_PARAMS_1(Function), ZV_PARAM(Function, 1)
#define ZV_PARAMS_3(Function) ZV_PARAMS_2(Function), ZV_PARAM(Function, 2)
#define ZV_PARAMS_4(Function) ZV_PARAMS_3(Function), ZV_PARAM(Function, 3)
#define ZV_PARAMS_5(Function) ZV_PARAMS_4(Function), ZV_PARAM(Function, 4)
#define ZV_ARGS_0(Function)
#define ZV_ARGS_1(Function) ZV_ARG(Function, 0)
#define ZV_ARGS_2(Function) ZV_ARGS_1(Function), ZV_ARG(Function, 1)
#define ZV_ARGS_3(Function) ZV_ARGS_2(Function), ZV_ARG(Function, 2)
#define ZV_ARGS_4(Function) ZV_ARGS_3(Function), ZV_ARG(Function, 3)
#define ZV_ARGS_5(Function) ZV_ARGS_4(Function), ZV_ARG(Function, 4)
// ExitProcess never returns: after the active table's exitProcess (which
// never returns either) it aborts. ZV_PROBE(ZV_NEVER_RETURNS_F) is 1 for it,
// whose name expands to two items, and 0 for every other service.
#define ZV_NEVER_RETURNS_ExitProcess ~, 1
#define ZV_SECOND(first, second, ...) second
#define ZV_PROBE(...) ZV_SECOND(__VA_ARGS__, 0, )
#define ZV_BODY_0(field, Function, arity) return Active().field(ZV_ARGS_##arity(Function));
#define ZV_BODY_1(field, Function, arity) \
    Active().field(ZV_ARGS_##arity(Function)); \
    std::abort();
#define ZV_BODY_OF(never, ...) ZV_BODY_##never(__VA_ARGS__)
#define ZV_BODY(never, ...) ZV_BODY_OF(never, __VA_ARGS__)
#define ZV_SERVICE(field, Function, where, arity, ...)                                 \
    Signature<decltype(&::Function)>::Result Function(ZV_PARAMS_##arity(Function)) { \
        ZV_BODY(ZV_PROBE(ZV_NEVER_RETURNS_##Function), field, Function, arity)        \
    }
#include "platform/service_list.h"
