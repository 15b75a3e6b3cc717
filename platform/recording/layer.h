// What the recording layer (recorder.cpp) and the playback layer
// (playback.cpp) share: the table of services each builds from one generic
// function, and the ledger each keeps of the calls of the line it writes
// or answers. Inside the room only.
#pragma once

#include "platform/recording/format.h"
#include "platform/services.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>

namespace recording {

// A layer's table of services: the entry of each service of the list calls
// Layer::Take<service, member, R>(arguments...) with the service's own
// parameters, where member is the service's entry in a table (the wrapped
// one's, for passing the call on) and R its result.
template <typename Layer, Service S, auto Member, typename = decltype(Member)>
struct Entry;
template <typename Layer, Service S, auto Member, typename R, typename... A>
struct Entry<Layer, S, Member, R (*PlatformServices::*)(A...)> {
    static R Call(A... args) { return Layer::template Take<S, Member, R>(static_cast<A&&>(args)...); }
};

template <typename Layer>
inline constexpr PlatformServices TableOf{
#define ZV_SERVICE(field, Function, ...) .field = &Entry<Layer, Service::Function, &PlatformServices::field>::Call,
#include "platform/service_list.h"
};

// The key a call's results are kept under: its Key argument for a keyed
// service (none for a value outside enum Key), 0 for every other.
inline std::optional<std::size_t> KeyOfCall() { return 0; }
template <typename First, typename... Rest>
std::optional<std::size_t> KeyOfCall(const First& first, const Rest&...) {
    if constexpr (std::is_same_v<First, Key>) {
        return KeyIndex(first);
    } else {
        return 0;
    }
}

template <typename First, typename... Rest>
const First& FirstOf(const First& first, const Rest&...) {
    return first;
}

// A typed answer as a result token holds it, and back.
template <typename R>
void PutAnswer(Result& result, const R& answer) {
    if constexpr (std::is_same_v<R, std::string>) {
        result.text = answer;
    } else if constexpr (std::is_same_v<R, ShellEvent>) {
        result.value = static_cast<int>(answer.kind);
        result.item = answer.item;
    } else {
        result.value = static_cast<std::int64_t>(answer);
    }
}
template <typename R>
R AnswerIn(const Result& result) {
    if constexpr (std::is_same_v<R, std::string>) {
        return result.text;
    } else if constexpr (std::is_same_v<R, ShellEvent>) {
        ShellEvent event;
        event.kind = static_cast<ShellEventKind>(result.value);
        if (event.kind == ShellEventKind::MenuCommand) event.item = static_cast<int>(result.item);
        return event;
    } else {
        return static_cast<R>(result.value);
    }
}

// The text metrics given (Kept::PerFontText), by font and text, since
// each font was prepared.
class TextMetrics {
public:
    // PrepareFont: the font's texts are measured anew.
    void Prepared(int font) {
        std::erase_if(known_, [font](const auto& entry) { return std::get<1>(entry.first) == font; });
    }
    // UseFont.
    void Chosen(int font) { font_ = font; }
    int Font() const { return font_; }
    const double* Known(Service service, const std::string& text) const {
        const auto found = known_.find(std::tuple<Service, int, const std::string&>(service, font_, text));
        return found == known_.end() ? nullptr : &found->second;
    }
    void Keep(Service service, const std::string& text, double value) { known_.emplace(std::tuple(service, font_, text), value); }

private:
    int font_ = -1;
    std::map<std::tuple<Service, int, std::string>, double, std::less<>> known_;
};

// The calls of the line being written or answered, the change-only answers
// so far, and the text metrics.
class Ledger {
public:
    // A call of the service; counted once per call.
    void Count(Service service) { ++calls_[static_cast<std::size_t>(service)]; }
    // The calls of the service in the line so far, this one included.
    std::uint32_t Calls(Service service) const { return calls_[static_cast<std::size_t>(service)]; }
    // The number (0-based) of this call among those of the service with the
    // key in the line ("@N"); taken once per call.
    std::uint32_t Number(Service service, std::size_t key) {
        if (!RuleOf(service).keyed) return Calls(service) - 1;
        return keyCalls_[static_cast<std::size_t>(service) * KeyCount + key]++;
    }
    void NewLine() {
        calls_.fill(0);
        keyCalls_.fill(0);
    }

    Answers answers;
    TextMetrics metrics;

private:
    std::array<std::uint32_t, ServiceCount> calls_{};
    std::array<std::uint32_t, ServiceCount * KeyCount> keyCalls_{};
};

}  // namespace recording
