/*
 * Collects the station classes and links each station to its controller's salon and script.
 */
#include "level/station.hpp"

#include "level/level3.hpp"
#include "platform/system/log.hpp"

#include <algorithm>

namespace velvetina {

StationRegistry& StationRegistry::global() {
    static StationRegistry registry;
    return registry;
}

void StationRegistry::add(StationClass& station) {
    // A class added twice keeps its first index; the third distinct class gets index 2.
    for (StationClass* known : classes_)
        if (known == &station) return;
    station.index = classes_.size();
    classes_.push_back(&station);
}

Salon& Station::salon() const { return level_->salon(); }

const LevelScript& Station::script() const { return level_->script(); }

void Station::next(const Step& step) const {
    const std::vector<const Step*>& declared = stationKind().steps;
    // Steps are compared by address, not name; an undeclared one is logged and still advances the
    // level.
    if (std::find(declared.begin(), declared.end(), &step) == declared.end())
        vel::log::error("station {} ends step \"{}\", which it does not declare", stationKind().name, step.name());
    level_->advance(step);
}

}  // namespace velvetina
