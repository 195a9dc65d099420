#pragma once
// Shared pieces of the ad tests: a thread-safe log collector and an engine with the local ad
// network and one controller.

#include "ads/mobile_ads_controller.hpp"
#include "platform/ads/local_ad_network.hpp"
#include "platform/system/log.hpp"

#include <gtest/gtest.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace adtest {

// Collects every log line (any thread) while it lives; lowers the log level to info.
class LogLines {
public:
    LogLines() : sink_(std::make_shared<Sink>()), previous_(vel::log::level()) {
        vel::log::logger().sinks().push_back(sink_);
        vel::log::setLevel(vel::log::Level::info);
    }
    ~LogLines() {
        auto& sinks = vel::log::logger().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
        vel::log::setLevel(previous_);
    }
    std::vector<std::string> lines() const { return sink_->lines(); }
    int count(const std::string& line) const {
        auto all = lines();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    bool has(const std::string& line) const { return count(line) > 0; }
    bool hasContaining(const std::string& part) const {
        auto all = lines();
        return std::any_of(all.begin(), all.end(), [&](const std::string& l) { return l.find(part) != l.npos; });
    }
    // Index of the first line equal to `line`, or -1.
    int indexOf(const std::string& line) const {
        auto all = lines();
        auto it = std::find(all.begin(), all.end(), line);
        return it == all.end() ? -1 : static_cast<int>(it - all.begin());
    }

private:
    class Sink final : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> lines() {
            std::lock_guard lock(mutex_);
            return lines_;
        }

    protected:
        void sink_it_(const spdlog::details::log_msg& msg) override {
            lines_.emplace_back(msg.payload.begin(), msg.payload.end());
        }
        void flush_() override {}

    private:
        std::vector<std::string> lines_;  // guarded by the base sink's mutex
    };
    std::shared_ptr<Sink> sink_;
    vel::log::Level previous_;
};

// Engine + local network (as the engine's AdSdk) + one controller on a root object.
class AdWorld {
public:
    explicit AdWorld(vel::ads::LocalAdNetworkOptions options = quick()) {
        engine = std::make_unique<vel::Engine>();
        auto& system = engine->addSystem(std::make_unique<vel::ads::AdNetworkSystem>(
            *engine, std::make_unique<vel::ads::LocalAdNetwork>(options)));
        network = &system.network();
        engine->provide<vel::ads::AdSdk>(network);
    }
    ~AdWorld() { engine.reset(); }

    static vel::ads::LocalAdNetworkOptions quick() {
        vel::ads::LocalAdNetworkOptions o;
        o.latency = 0;
        o.seed = 7;
        o.rewardAmount = 2.5;
        return o;
    }

    MobileAdsController& addController(const std::string& name = "Ads") {
        return engine->createObject(name).addComponent<MobileAdsController>();
    }

    // Runs frames (letting the worker finish between them) until `done` holds; false after
    // `frames` frames.
    bool runUntil(const std::function<bool()>& done, int frames = 120) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            network->waitIdle(2.0);
            engine->step(1.0 / 60.0);
        }
        return done();
    }
    // Lets everything in flight land: the worker's deliveries and the posted actions.
    void settle(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            network->waitIdle(2.0);
            engine->step(1.0 / 60.0);
        }
    }

    std::unique_ptr<vel::Engine> engine;
    vel::ads::LocalAdNetwork* network = nullptr;
};

}  // namespace adtest
