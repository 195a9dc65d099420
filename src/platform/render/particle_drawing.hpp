#pragma once
// What the renderer needs of a particle effect. Effects are simulated above the renderer, so
// they hand it their live particles through this interface.

#include "platform/core/math.hpp"
#include "platform/core/picture.hpp"

#include <vector>

namespace vel {

// One live particle as drawn (world space).
struct ParticleView {
    Vec2 position;
    float size = 0;      // drawn width in world units
    float rotation = 0;  // degrees counter-clockwise
    Color color;         // tint, alpha in [0, 1]
};

class ParticleDrawing {
public:
    virtual ~ParticleDrawing() = default;
    virtual const Picture& particlePicture() const = 0;
    virtual int particleSortingOrder() const = 0;
    virtual bool drawnOverUi() const = 0;  // above the UI widgets (touch feedback)
    // Whether there is anything to draw now.
    virtual bool drawable() const = 0;
    // The live particles, oldest first.
    virtual void collect(std::vector<ParticleView>& out) const = 0;
};

}  // namespace vel
