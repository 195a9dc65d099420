#pragma once
// Missing scene data (an empty reference, an index out of range, a name that is not a number)
// ends the current callback or sequence. It is thrown as MissingData and caught at every
// callback and sequence boundary, where it is logged (a warning the first time per scene,
// object and missing item).

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class MissingData : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void missing(std::string what) { throw MissingData(std::move(what)); }

// Index into a sequence, or MissingData naming the index and the size.
template <typename Container>
decltype(auto) at(Container& items, long long index, std::string_view what = "index") {
    if (index < 0 || static_cast<std::size_t>(index) >= items.size()) {
        missing(std::string(what) + " " + std::to_string(index) + " out of range (size " +
                std::to_string(items.size()) + ")");
    }
    return items[static_cast<std::size_t>(index)];
}

// An object name read as a decimal integer ("0", "12", "-3"), or MissingData.
inline int parseIndex(std::string_view text) {
    int value = 0;
    auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc() || end != text.data() + text.size()) {
        missing("name \"" + std::string(text) + "\" is not a decimal integer");
    }
    return value;
}

// Pointer check: returns the pointee or throws MissingData("<what> is empty").
template <typename T>
T& need(T* pointer, std::string_view what) {
    if (pointer == nullptr) missing(std::string(what) + " is empty");
    return *pointer;
}

}  // namespace vel
