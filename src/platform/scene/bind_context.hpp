#pragma once
// Scene-file values as the binding messages show them.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace vel {

// A scene-file value as shown in messages: its kind and, shortened, the value ("string \"abc\"").
std::string describeValue(const nlohmann::json& value);

}  // namespace vel
