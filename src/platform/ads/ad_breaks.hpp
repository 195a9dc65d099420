#pragma once
// Natural pauses in play where a full-screen ad may come (a level start, a replay included).
// The game's ad controller provides this service on its engine while it lives; the places that
// pause ask for it and, when it is there, offer the break.

namespace vel::ads {

class AdBreaks {
public:
    virtual ~AdBreaks() = default;
    // Play pauses here: show an interstitial if one is ready.
    virtual void breakForInterstitial() = 0;
};

}  // namespace vel::ads
