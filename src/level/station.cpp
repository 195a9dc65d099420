#include "level/station.hpp"

#include "level/level3.hpp"

namespace velvetina {

StationRegistry& StationRegistry::global() {
    static StationRegistry registry;
    return registry;
}

void StationRegistry::add(StationClass& station) {
    for (StationClass* known : classes_)
        if (known == &station) return;
    station.index = classes_.size();
    classes_.push_back(&station);
}

Salon& Station::salon() const { return level_->salon(); }

const LevelScript& Station::script() const { return level_->script(); }

void Station::next(std::string_view step) const { level_->advance(step); }

}  // namespace velvetina
