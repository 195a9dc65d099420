/*
 * Finds scene objects whose names are numbers: a curl under its curler and a page under the
 * styling table.
 */
#include "stations/hair/hair_pieces.hpp"

#include "platform/core/errors.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace velvetina::hair {

namespace {

bool isNumber(std::string_view name) {
    // Taking unsigned char keeps std::isdigit defined for bytes above 127, and an empty name is no
    // number.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

vel::GameObject& curlOf(const vel::GameObject& curler) {
    // The first all-digit name wins; names such as "sparkles" are skipped.
    for (auto& child : curler.children())
        if (isNumber(child->name())) return *child;
    std::string what = curler.path();
    vel::missing("\"" + what + "\" has no child named by its number");
}

int curlerNumber(const vel::GameObject& curler) { return vel::parseIndex(curlOf(curler).name()); }

vel::GameObject& stylePage(const vel::GameObject& table, int page) { return piece(table, std::to_string(page)); }

}  // namespace velvetina::hair
