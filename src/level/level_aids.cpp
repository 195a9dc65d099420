/*
 * Outlines and labels, on top of the picture, the tools that the level offers at the moment.
 * installLevelAids hooks a painter into the renderer once per engine. When it paints, it asks
 * offeredMarks for a new list, so no marks are kept between frames; the corners are in world space
 * until paint converts them for the canvas.
 */
#include "level/level_aids.hpp"

#include "level/drag_tool.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/render_canvas.hpp"
#include "platform/render/render_system.hpp"

#include <algorithm>
#include <memory>

namespace velvetina {
namespace {

// Marks the engine whose renderer already paints the offered tools.
class OfferedToolAids : public vel::EngineSystem {};

const vel::Color kHighlight{1.0f, 0.5f, 0.1f, 1};  // warm orange, apart from the green colliders
const vel::Color kLabelInk{1.0f, 0.85f, 0.6f, 1};
const vel::Color kLabelBack{0.15f, 0.05f, 0.0f, 0.75f};
constexpr float kLineWidth = 3;
constexpr float kTextHeight = 18;

void paint(vel::Engine& engine, vel::RenderCanvas& canvas) {
    for (const OfferedMark& mark : offeredMarks(engine)) {
        std::array<vel::Vec2, 4> at{};
        for (std::size_t i = 0; i < at.size(); ++i) at[i] = canvas.fromWorld(mark.corners[i]);
        // The remainder joins corner 3 back to corner 0, so the corners must be listed in order
        // around the box.
        for (std::size_t i = 0; i < at.size(); ++i) canvas.drawLine(at[i], at[(i + 1) % at.size()], kHighlight, kLineWidth);
        float left = at[0].x, top = at[0].y;
        // A turned or mirrored box can have any corner leftmost or topmost, so all four are
        // compared.
        for (vel::Vec2 p : at) left = std::min(left, p.x), top = std::min(top, p.y);
        // Estimated from the character count: "offered: comb" has 13, giving 13 * 18 * 0.62 + 8,
        // about 153.
        float width = static_cast<float>(mark.label.size()) * kTextHeight * 0.62f + 8;
        // 24 high and starting 28 above the box, which leaves a gap of 4.
        vel::ScreenRect back{left, top - kTextHeight - 10, width, kTextHeight + 6};
        canvas.fillRect(back, kLabelBack);
        canvas.drawText(mark.label, {back.x + 4, back.y + 3}, kTextHeight, kLabelInk);
    }
}

}  // namespace

std::vector<OfferedMark> offeredMarks(vel::Engine& engine) {
    std::vector<OfferedMark> marks;
    for (vel::GameObject* tool : offeredTools(engine)) {
        // Cannot fail here, since isOfferedTool has already required a box collider.
        auto& box = tool->require<vel::BoxCollider>();
        vel::Affine2 toWorld = tool->transform().localToWorld();
        vel::Vec2 c{box.offset.x, box.offset.y};
        // Half sizes around the offset: offset (1, 0) and size (2, 4) span x 0 to 2 and y -2 to 2
        // before the transform.
        vel::Vec2 h{box.size.x / 2, box.size.y / 2};
        OfferedMark mark;
        mark.tool = tool;
        mark.corners = {toWorld.apply({c.x - h.x, c.y - h.y}), toWorld.apply({c.x + h.x, c.y - h.y}),
                        toWorld.apply({c.x + h.x, c.y + h.y}), toWorld.apply({c.x - h.x, c.y + h.y})};
        mark.label = "offered: " + tool->name();
        marks.push_back(std::move(mark));
    }
    return marks;
}

void installLevelAids(vel::Engine& engine) {
    auto* renderer = engine.system<vel::RenderSystem>();
    // Runs at each level start, so the marker system prevents a second painter. Without a renderer
    // no marker is added, and a later call can still install.
    if (!renderer || engine.system<OfferedToolAids>()) return;
    engine.addSystem(std::make_unique<OfferedToolAids>());
    // Holds the engine by reference, so the painter must not outlive it.
    renderer->addAidPainter([&engine](vel::RenderCanvas& canvas) { paint(engine, canvas); });
}

}  // namespace velvetina
