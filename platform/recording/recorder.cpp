#include "platform/recording/recorder.h"

#include "platform/common/replacing.h"
#include "platform/recording/layer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace recording {

namespace {

struct State {
    const PlatformServices* inner = nullptr;
    RecordingSetup setup;
    int fd = -1;
    off_t written = 0;  // bytes of whole lines in the file
    bool failed = false;
    int failure = 0;       // errno of the write that failed
    bool active = false;   // the header is written: the layer is the active table
    bool ended = false;

    // The line being gathered: the clock readings and the other tokens.
    std::vector<std::int64_t> readings;
    std::string tokens;
    std::int64_t lastReading = 0;  // the last reading of the lines written
    std::int64_t presents = 0;
    // The backend's clock right after the last present, less lastReading.
    std::optional<std::int64_t> shown;

    Ledger ledger;
    std::optional<Service> current;  // the service in progress
    std::string line;                // reused for each line written
};

State& Rec() {
    static State state;
    return state;
}

const PlatformServices& Inner() { return *Rec().inner; }

// The service in progress, for the end line when the process ends inside
// it; counts the calls of the line.
class InProgress {
public:
    explicit InProgress(Service service) : previous_(Rec().current) {
        Rec().current = service;
        Rec().ledger.Count(service);
    }
    ~InProgress() { Rec().current = previous_; }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;

private:
    std::optional<Service> previous_;
};

// ---------------------------------------------------------------- the file

void Fail(const char* what, int error) {
    State& s = Rec();
    // Back to the last whole line, so the file stays a recording that ends early.
    if (ftruncate(s.fd, s.written) != 0) {
        // Nothing more can be done; the reader refuses a cut line.
    }
    close(s.fd);
    s.fd = -1;
    s.failed = true;
    s.failure = error;
    // A header that cannot be written is told by the one who started the recording.
    if (!s.active) return;
    std::fprintf(stderr, "%s: the recording stopped after frame %lld: %s: %s\n", s.setup.program.c_str(),
                 static_cast<long long>(s.presents), what, std::strerror(error));
}

void Write(const std::string& bytes) {
    State& s = Rec();
    if (s.fd < 0) return;
    if (!common::WriteAll(s.fd, bytes.data(), bytes.size())) return Fail("cannot write", errno);
    s.written += static_cast<off_t>(bytes.size());
}

// The clock readings and tokens gathered so far as one line, after prefix,
// into s.line; they are then taken.
void GatherLine(const std::string& prefix) {
    State& s = Rec();
    std::string& line = s.line;
    line = prefix;
    if (s.shown && (s.readings.empty() || s.readings.front() != s.lastReading + *s.shown)) {
        Result clock;
        clock.code = ShownClockLetter;
        clock.value = *s.shown;
        std::string shown;
        AppendToken(shown, clock);
        s.tokens.insert(0, shown);
    }
    s.shown.reset();
    AppendClock(line, s.readings, s.lastReading);
    if (!s.readings.empty()) s.lastReading = s.readings.back();
    if (line.empty()) line.push_back('-');
    line += s.tokens;
    line += '\n';
    s.readings.clear();
    s.tokens.clear();
    s.ledger.NewLine();
}

void WriteLine(const std::string& prefix) {
    GatherLine(prefix);
    Write(Rec().line);
}

// The tail and the end line, with the frames and the backend's clock, in
// one write: a failing one (a full disk) leaves neither, and the file a
// recording that ends early, not a tail that the reader refuses. The file
// is then closed.
void Finish(End end) {
    State& s = Rec();
    if (s.ended) return;
    s.ended = true;
    GatherLine("~");
    end.presents = s.presents;
    end.clock = Inner().nowMs();
    s.line += EndText(end);
    Write(s.line);
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
}

// ---------------------------------------------------------------- results

// A result, as its service's rule keeps it.
template <Service Which, typename R>
void Note(const R& answer, std::optional<std::size_t> key) {
    constexpr ServiceRule rule = RuleOf(Which);
    if (!key) return;
    State& s = Rec();
    Result result;
    result.code = rule.letter;
    result.key = static_cast<int>(*key);
    if constexpr (rule.kept == Kept::HomePath) {
        // Never the path itself.
        result.text = answer.empty() ? std::string() : std::string(HomePlaceholder);
    } else {
        PutAnswer(result, answer);
    }
    if constexpr (Numbered(rule.kept)) {
        result.at = s.ledger.Number(Which, *key);
        if constexpr (rule.kept == Kept::Unusual) {
            if (IsUsual(answer)) return;
        } else if (!s.ledger.answers.Change(Which, *key, answer)) {
            return;
        }
    }
    AppendToken(s.tokens, result);
}

double Measure(Service service, double (*measure)(const std::string&), const std::string& text) {
    TextMetrics& metrics = Rec().ledger.metrics;
    if (const double* known = metrics.Known(service, text)) return *known;
    const double value = measure(text);
    metrics.Keep(service, text, value);
    Result result;
    result.code = LetterOf(service);
    result.value = metrics.Font();
    result.real = value;
    result.text = text;
    AppendToken(Rec().tokens, result);
    return value;
}

std::string Digest() {
    State& s = Rec();
    if (s.setup.digest == nullptr || s.setup.digestFields.empty()) return {};
    return DigestOf(s.setup.digest, s.setup.digestFields.size());
}

// The line is written before the backend presents (and, on the headless
// backend, before the tools' present hook runs), digest and all.
void Present() {
    State& s = Rec();
    WriteLine(Digest());
    // After its line: a write that fails names the last frame written.
    ++s.presents;
    // Also when a tool ends the run from the backend's present hook.
    auto shown = [] { Rec().shown = Inner().nowMs() - Rec().lastReading; };
    try {
        Inner().presentFrame();
    } catch (...) {
        shown();
        throw;
    }
    shown();
}

// The program's way out, or the backend's for a quit signal it cannot hand
// over (then inside the service it was running).
[[noreturn]] void Exit(int status) {
    State& s = Rec();
    End end;
    end.status = status;
    if (s.current) {
        end.within = s.current;
        end.withinCall = s.ledger.Calls(*s.current);
    }
    Finish(end);
    Inner().exitProcess(status);
    std::abort();
}

// ---------------------------------------------------------------- the layer

// Every call goes on to the wrapped table; its result is kept as the
// service's rule says.
struct Recorder {
    template <Service Which, auto Member, typename R, typename... A>
    static R Take(A&&... args) {
        constexpr Kept kept = RuleOf(Which).kept;
        if constexpr (kept == Kept::End) {
            Exit(args...);
        } else {
            const InProgress call(Which);
            const auto pass = [&] { return (Inner().*Member)(std::forward<A>(args)...); };
            if constexpr (kept == Kept::Frame) {
                Present();
            } else if constexpr (kept == Kept::PerFontText) {
                return Measure(Which, Inner().*Member, args...);
            } else if constexpr (std::is_void_v<R>) {
                if constexpr (kept == Kept::FontPrepared) Rec().ledger.metrics.Prepared(FirstOf(args...));
                if constexpr (kept == Kept::FontChosen) Rec().ledger.metrics.Chosen(FirstOf(args...));
                pass();
            } else if constexpr (kept == Kept::Clock) {
                const std::int64_t now = pass();
                Rec().readings.push_back(now);
                return now;
            } else {
                R answer = pass();
                Note<Which>(answer, KeyOfCall(args...));
                return answer;
            }
        }
    }
};

// ---------------------------------------------------------------- opening

// A fresh file for the recording: created at the path, exclusively, so an
// existing file is never touched (EEXIST; EISDIR for a folder, which no
// replacing can take). With replace and a file there, a temporary one
// beside it, with the old file's permission bits, that StartRecording
// renames over it. -1 with errno.
int OpenRecordingFile(const std::string& path, bool replace, std::string& temporary) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
    struct stat old {};
    const bool there = ::stat(path.c_str(), &old) == 0;
    const bool folder = there && S_ISDIR(old.st_mode);
    errno = folder ? EISDIR : EEXIST;
    if (folder || !replace) return -1;
    return common::CreateBeside(path, there ? old.st_mode & 07777 : 0600, temporary);
}

std::string UtcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

Started StartRecording(const std::string& path, const RecordingSetup& setup, std::string& error) {
    std::string temporary;
    const int fd = OpenRecordingFile(path, setup.replace, temporary);
    if (fd < 0) {
        const bool exists = errno == EEXIST && !setup.replace;
        error = std::strerror(errno);
        return exists ? Started::Exists : Started::Failed;
    }
    State& s = Rec();
    s = State{};
    s.inner = &ActiveServices();
    s.setup = setup;
    s.fd = fd;
    Header header;
    header.game = setup.game;
    header.date = UtcNow();
    header.difficulty = setup.difficulty;
    if (setup.digest != nullptr) header.digestFields = setup.digestFields;
    Write(HeaderText(header));
    // The temporary file, its header written, synced and renamed over the
    // path: from here on the recording is at the path, and until here the
    // old file was.
    if (!s.failed && !temporary.empty() && !common::RenameOver(fd, temporary, path)) {
        s.failed = true;
        error = std::strerror(errno);
    } else if (s.failed) {
        error = std::string("cannot write the header: ") + std::strerror(s.failure);
    }
    if (s.failed) {
        if (s.fd >= 0) close(s.fd);
        ::unlink((temporary.empty() ? path : temporary).c_str());
        s = State{};
        return Started::Failed;
    }
    s.active = true;
    UsePlatformServices(&TableOf<Recorder>);
    return Started::Yes;
}

void StopRecording(const std::string& reason) {
    State& s = Rec();
    if (s.inner == nullptr) return;
    End cut;
    cut.exited = false;
    cut.reason = reason;
    Finish(cut);
    UsePlatformServices(s.inner);
    const bool failed = s.failed;
    s = State{};
    s.failed = failed;
}

bool RecordingFailed() { return Rec().failed; }

}  // namespace recording
