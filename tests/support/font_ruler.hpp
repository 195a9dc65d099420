#pragma once
// Measures lines of text in the game's font, as the renderer sets them, without a renderer.

#include "platform/render/text_cache.hpp"

#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class FontRuler {
public:
    FontRuler() {
        if (TTF_WasInit() || TTF_Init() == 0) file_ = vel::findUiFont();
    }
    ~FontRuler() {
        for (auto& [size, font] : fonts_)
            if (font) TTF_CloseFont(font);
    }
    FontRuler(const FontRuler&) = delete;
    FontRuler& operator=(const FontRuler&) = delete;

    // False without the font (fonts-dejavu-core).
    bool ready() const { return file_.has_value(); }
    // Pixels wide of one line `pixelHeight` pixels high; -1 if it cannot be measured.
    int width(const std::string& text, int pixelHeight) {
        int points = vel::fontPointSize(pixelHeight);
        TTF_Font*& font = fonts_[points];
        if (!font) font = TTF_OpenFont(file_->string().c_str(), points);
        int w = 0, h = 0;
        if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return -1;
        return w;
    }

private:
    std::optional<std::filesystem::path> file_;
    std::map<int, TTF_Font*> fonts_;
};

}  // namespace testsupport
