/*
 * Turns the mask mode names of scene text into values, accepting short and long spellings, and
 * returns an empty string on success or the problem.
 */
#include "platform/render/sprite.hpp"

#include <string>

namespace vel {

std::string FieldText<MaskMode>::parse(MaskMode& out, std::string_view text) {
    if (text == "none") out = MaskMode::none;
    else if (text == "inside" || text == "visibleInsideMask") out = MaskMode::visibleInsideMask;
    else if (text == "outside" || text == "visibleOutsideMask") out = MaskMode::visibleOutsideMask;
    else return "unknown mask mode \"" + std::string(text) + "\" (expected none, inside or outside)";
    return {};
}

}  // namespace vel
