#pragma once
// A peak limiter for the mixed output (interleaved float samples, any channel count): a frame
// louder than the ceiling lowers the gain at once, so no sample ever passes the ceiling; the
// gain recovers smoothly afterwards.

#include <cstddef>

namespace vel {

class Limiter {
public:
    static constexpr float kCeiling = 0.89f;  // -1 dBFS

    // `releaseSeconds` for the gain to come most of the way back.
    Limiter(int frequency, float releaseSeconds = 0.15f);

    void process(float* samples, std::size_t frames, int channels);
    float gain() const { return gain_; }

private:
    float release_;
    float gain_ = 1.0f;
};

}  // namespace vel
