/*
 * Scales interleaved samples in place, one frame at a time, by a single gain that carries over
 * between calls, so blocks must arrive in order.
 */
#include "platform/audio/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace vel {

Limiter::Limiter(int frequency, float releaseSeconds)
    : release_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-3f) * static_cast<float>(std::max(frequency, 1))))) {}

void Limiter::process(float* samples, std::size_t frames, int channels) {
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<std::size_t>(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
        float wanted = peak > kCeiling ? kCeiling / peak : 1.0f;
        // A frame peaking at 1.78 drops the gain to 0.5 at once; later quiet frames each close the
        // fraction release_ of the gap to 1.
        gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release_;
        for (int c = 0; c < channels; ++c) frame[c] *= gain_;
    }
}

}  // namespace vel
