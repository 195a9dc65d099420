/*
 * Picks one behaviour on the target, by type name or by the operation it offers, and calls that
 * operation with the text argument or a number parsed from it. A lookup or parsing failure returns
 * a message before anything is called.
 */
#include "platform/core/call.hpp"

#include "platform/core/component.hpp"
#include "platform/core/game_object.hpp"

#include <charconv>

namespace vel {

std::string invokeOperation(GameObject& target, std::string_view component, std::string_view operation,
                            std::string_view argument) {
    Behaviour* chosen = nullptr;
    for (const auto& c : target.components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b) continue;
        // The first match wins. With a named type the search ends there even if that behaviour
        // lacks the operation, so a second one of the same type is not tried.
        if (component.empty() ? b->findOperation(operation) != nullptr : b->typeName() == component) {
            chosen = b;
            break;
        }
    }
    if (!chosen) {
        return "\"" + target.path() + "\" has no " + std::string(component.empty() ? "behaviour" : component) +
               " with operation " + std::string(operation);
    }
    const Behaviour::Operation* op = chosen->findOperation(operation);
    if (!op) return std::string(component) + " on \"" + target.path() + "\" has no operation " + std::string(operation);
    if (!op->call && !op->sequence && op->callFloat) {
        float number = 0;
        auto [end, status] = std::from_chars(argument.data(), argument.data() + argument.size(), number);
        // The whole argument must be the number: "1.5" passes, while "1.5s", " 1.5" and empty text
        // are refused.
        if (status != std::errc() || end != argument.data() + argument.size())
            return std::string(operation) + " needs a number, not \"" + std::string(argument) + "\"";
        chosen->callOperation(operation, number);
        return {};
    }
    chosen->callOperation(operation, argument);
    return {};
}

}  // namespace vel
