/*
 * Pins which source wins when findAssets has several to choose from, using real folders in a
 * scratch install. The environment comes in as a function, so variables set on the machine running
 * the test have no effect. Sources are added or dropped between checks, and the returned path
 * shows which one was used.
 */
#include "app/asset_location.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

TEST(AssetLocation, CommandLineThenEnvironmentThenBesideTheProgramThenTheBuildTree) {
    const fs::path root = testsupport::scratchFolder("install");
    fs::create_directories(root / "bin");
    fs::create_directories(root / "share/velvetina/scenes");
    fs::create_directories(root / "empty/bin");

    const auto noEnv = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    const auto withEnv = [](std::string_view name) -> std::optional<std::string> {
        if (name == "VELVETINA_ASSETS") return std::string("/from/env");
        return std::nullopt;
    };
    vel::app::AssetPlaces installed{"", root / "bin/velvetina", "../share/velvetina", "/source/assets"};
    // Paths compare by their text, so the result must come back with the ".." resolved:
    // bin/../share/velvetina becomes share/velvetina.
    EXPECT_EQ(vel::app::findAssets(installed, noEnv), root / "share/velvetina");
    EXPECT_EQ(vel::app::findAssets(installed, withEnv), "/from/env");

    vel::app::AssetPlaces given = installed;
    given.commandLine = "mine";
    EXPECT_EQ(vel::app::findAssets(given, withEnv), "mine");

    // A program with nothing installed beside it (the build tree) uses the source tree's assets.
    vel::app::AssetPlaces buildTree{"", root / "empty/bin/velvetina", "../share/velvetina", "/source/assets"};
    EXPECT_EQ(vel::app::findAssets(buildTree, noEnv), "/source/assets");
    // With no program path there is no folder to look beside.
    buildTree.program.reset();
    EXPECT_EQ(vel::app::findAssets(buildTree, noEnv), "/source/assets");
    fs::remove_all(root);
}

}  // namespace
