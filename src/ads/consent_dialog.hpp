#pragma once
// The consent form's controller (scene "ConsentScene"): accepting returns to the main menu.

#include "platform/core/engine.hpp"

#include <string>

class ConsentDialog : public vel::Behaviour {
    VEL_COMPONENT(ConsentDialog)
public:
    VEL_FIELD(std::string, returnScene, "MainScene");

    void Accept();
    VEL_OPERATION(Accept);
};
