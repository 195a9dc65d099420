#pragma once
// Designer-bound calls: a scene file names a target object, an operation of one of its
// behaviours and an optional text argument; buttons and notification lists run them.

#include "platform/core/object.hpp"

#include <string>
#include <string_view>

namespace vel {

class GameObject;

// Written in scene files as {"target": <object>, "operation": "Name", "component": "Type",
// "argument": "text"}; component and argument may be left out.
struct Call {
    Ref<GameObject> target;
    std::string component;  // behaviour type; empty: the first behaviour with the operation
    std::string operation;
    std::string argument;   // a number for operations that take one
};

// Runs `operation` with `argument` on `target`'s behaviour of type `component` (or, when that is
// empty, the first one that has the operation). Returns why it could not run, or empty when it did.
std::string invokeOperation(GameObject& target, std::string_view component, std::string_view operation,
                            std::string_view argument);

}  // namespace vel
