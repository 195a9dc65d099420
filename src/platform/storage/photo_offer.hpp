#pragma once
// Offers a saved photo to the player. On the desktop the photo is in the pictures folder already.
// In the browser the page shows it with a button that opens the system's share sheet (sharing the
// file) where the browser has one, else downloads it under the file's own name.

#include <filesystem>

namespace vel {

void offerPhoto(const std::filesystem::path& file);

}  // namespace vel
