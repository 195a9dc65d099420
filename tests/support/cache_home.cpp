// Every test process keeps the program's cache in a folder of its own, removed when it ends, so
// no test reads what another left or writes into the user's cache.

#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class CacheHome : public ::testing::Environment {
public:
    void SetUp() override {
        dir_ = testsupport::scratchFolder("cache-home");
        ::setenv("XDG_CACHE_HOME", dir_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

private:
    std::filesystem::path dir_;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new CacheHome);

}  // namespace
