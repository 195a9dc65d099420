#pragma once
// A scene source whose scenes hold no objects: the test builds what it needs.

#include "platform/core/engine.hpp"

#include <memory>
#include <string_view>
#include <vector>

namespace testsupport {

class EmptyScenes : public vel::SceneSource {
public:
    std::vector<std::unique_ptr<vel::GameObject>> build(vel::Engine&, std::string_view) override { return {}; }
};

}  // namespace testsupport
