#pragma once
// Text drawn with SDL2_ttf in DejaVu Sans (the assets' copy, else the system's), cached as white
// textures that are tinted when drawn.

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

// Whether the font file opens and draws a line with pixels in it (a damaged font may open and draw
// nothing). Starts SDL_ttf when it is not yet.
bool fontDraws(const std::filesystem::path& file);
// The bold DejaVu Sans file that draws: assetsDir/fonts/DejaVuSans-Bold.ttf, else the Debian path,
// else what fc-match names (neither of those exists in a browser); nullopt if none. The files
// passed over because they draw nothing go to `drawNothing`.
std::optional<std::filesystem::path> findUiFont(const std::filesystem::path& assetsDir = {},
                                                std::vector<std::filesystem::path>* drawNothing = nullptr);
// The font's point size for a line `pixelHeight` pixels high.
int fontPointSize(int pixelHeight);

class TextCache {
public:
    struct Line {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // texture pixels
    };

    explicit TextCache(SDL_Renderer* renderer, std::filesystem::path assetsDir = {});
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // One line of text whose line height is about `pixelHeight` pixels; null when there is no
    // font or the text is empty.
    const Line* line(std::string_view text, int pixelHeight);
    bool hasFont();
    // The font drawn with, once one is found.
    const std::optional<std::filesystem::path>& fontFile() const { return fontFile_; }
    void clear();

private:
    TTF_Font* font(int pointSize);

    SDL_Renderer* renderer_;
    std::filesystem::path assetsDir_;
    std::optional<std::filesystem::path> fontFile_;
    bool fontLooked_ = false;
    bool warned_ = false;
    std::map<int, TTF_Font*> fonts_;
    // Least recently used at the back; bounded so changing texts do not pile up.
    std::list<std::pair<std::string, Line>> order_;
    std::unordered_map<std::string, std::list<std::pair<std::string, Line>>::iterator> lines_;
};

}  // namespace vel
