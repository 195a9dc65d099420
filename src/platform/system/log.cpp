/*
 * Keeps one current spdlog logger and turns each line it writes into bounded, printable text
 * before a sink gets it. The shared state is built on the first call that needs it, starting with
 * stderr alone at info level. logger() reads the current pointer without a lock, and level changes
 * and addFile act on the logger it returns. setName swaps in a new logger over the same sinks, so
 * a file added earlier keeps receiving lines after a rename.
 */
#include "platform/system/log.hpp"

#include "platform/system/printable.hpp"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vel::log {
namespace {

// Every line is made printable and cut to a bounded length before any sink sees it: file names,
// scene text, settings and ad messages come from outside.
class PrintableLogger : public spdlog::logger {
public:
    using spdlog::logger::logger;

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        const std::string safe = printable({message.payload.data(), message.payload.size()}, kMaxLineBytes);
        spdlog::details::log_msg copy = message;
        // The payload is only a view, so safe has to stay alive until the base sink_it_ returns;
        // the copy keeps the original level and time.
        copy.payload = spdlog::string_view_t(safe.data(), safe.size());
        spdlog::logger::sink_it_(copy);
    }
};

std::shared_ptr<spdlog::logger> makeLogger() {
    auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    auto made = std::make_shared<PrintableLogger>("log", sink);
    made->set_pattern("[%l] %v");
    made->set_level(spdlog::level::info);
    // Lines at info and above are flushed at once; debug and trace lines may sit in a buffer until
    // a later flush.
    made->flush_on(spdlog::level::info);
    return made;
}

// Every logger made so far stays alive: a thread may still be writing through an older one
// while setName swaps in its renamed copy.
struct Loggers {
    std::mutex mutex;
    std::vector<std::shared_ptr<spdlog::logger>> made{makeLogger()};
    // Declared after made because its initializer reads made.back(), and members are initialized
    // in declaration order.
    std::atomic<spdlog::logger*> current{made.back().get()};
};

Loggers& loggers() {
    static Loggers instance;
    return instance;
}

spdlog::level::level_enum toSpd(Level level) {
    switch (level) {
        case Level::trace: return spdlog::level::trace;
        case Level::debug: return spdlog::level::debug;
        case Level::info: return spdlog::level::info;
        case Level::warn: return spdlog::level::warn;
        case Level::error: return spdlog::level::err;
        case Level::off: return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

spdlog::logger& logger() { return *loggers().current.load(); }

void setName(const std::string& name) {
    Loggers& all = loggers();
    std::lock_guard lock(all.mutex);
    spdlog::logger& old = *all.current.load();
    // The pattern lives in the sinks' formatters, so sharing the sinks carries it over; level and
    // flush level belong to the logger and are copied below.
    auto renamed = std::make_shared<PrintableLogger>(name, old.sinks().begin(), old.sinks().end());
    renamed->set_level(old.level());
    renamed->flush_on(old.flush_level());
    all.made.push_back(renamed);
    // Stored only after made owns the logger; growth of the vector moves the shared pointers, not
    // the loggers they point to.
    all.current.store(all.made.back().get());
}

bool parseLevel(std::string_view text, Level& out) {
    constexpr std::array<std::pair<std::string_view, Level>, 6> names{{
        {"trace", Level::trace}, {"debug", Level::debug}, {"info", Level::info},
        {"warn", Level::warn}, {"error", Level::error}, {"off", Level::off},
    }};
    for (const auto& [name, value] : names) {
        if (name == text) {
            out = value;
            return true;
        }
    }
    return false;
}

void setLevel(Level level) { logger().set_level(toSpd(level)); }

Level level() {
    switch (logger().level()) {
        case spdlog::level::trace: return Level::trace;
        case spdlog::level::debug: return Level::debug;
        case spdlog::level::info: return Level::info;
        case spdlog::level::warn: return Level::warn;
        case spdlog::level::err: return Level::error;
        // Covers off and also spdlog's critical, which Level cannot express.
        default: return Level::off;
    }
}

bool addFile(const std::filesystem::path& file) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        sink->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        logger().sinks().push_back(sink);
        return true;
    } catch (const spdlog::spdlog_ex& failure) {
        logger().warn("cannot write the log file {}: {}", file.string(), failure.what());
        return false;
    }
}

}  // namespace vel::log
