/*
 * Decides whether an object fits a row and keeps the list of registered tables.
 */
#include "level/tool_rows.hpp"

#include <algorithm>

namespace velvetina {

bool Match::matches(const vel::GameObject& object) const {
    // A set tag wins and the names are ignored; with neither, nothing matches.
    if (!tag_.empty()) return object.compareTag(tag_);
    return std::find(names_.begin(), names_.end(), object.name()) != names_.end();
}

std::string Match::describe() const {
    if (!tag_.empty()) return "tag \"" + tag_ + "\"";
    std::string out;
    for (auto& n : names_) out += (out.empty() ? "\"" : ", \"") + n + "\"";
    return out;
}

ToolRowRegistry& ToolRowRegistry::global() {
    static ToolRowRegistry registry;
    return registry;
}

void ToolRowRegistry::add(const ToolRows& rows) {
    // Tables are held by address, not copied, so each must outlive its entry here.
    if (std::find(tables_.begin(), tables_.end(), &rows) == tables_.end()) tables_.push_back(&rows);
}

void ToolRowRegistry::remove(const ToolRows& rows) {
    tables_.erase(std::remove(tables_.begin(), tables_.end(), &rows), tables_.end());
}

}  // namespace velvetina
