#pragma once
// An environment of the test's own for the code that reads environment variables.

#include "platform/system/paths.hpp"

#include <map>
#include <string>

namespace testsupport {

inline vel::EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
        const auto it = vars.find(std::string(name));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace testsupport
