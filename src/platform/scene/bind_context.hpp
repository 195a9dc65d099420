#pragma once
// Binding context that knows which array element is being bound, so that every failure,
// a failed reference included, names the element: "field Kit.spots[2]: ...".

#include "platform/core/fields.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace vel {

// A scene-file value as shown in messages: its kind and, shortened, the value ("string \"abc\"").
std::string describeValue(const nlohmann::json& value);

class IndexedBindContext : public BindContext {
public:
    void enterElement(std::size_t index) { indices_.push_back(index); }
    void leaveElement() { indices_.pop_back(); }

protected:
    // "[2][0]" for the element being bound; empty outside arrays.
    std::string elementSuffix() const {
        std::string out;
        for (auto i : indices_) {
            out += '[';
            out += std::to_string(i);
            out += ']';
        }
        return out;
    }

private:
    std::vector<std::size_t> indices_;
};

}  // namespace vel
