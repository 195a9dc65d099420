#pragma once
// The renderer: draws the scene into a window (resizable, high-DPI, vsync, fullscreen on F11 or
// Alt+Enter) or, headless, into an offscreen software surface only when a frame's pixels are
// needed. The 16:9 design (1920x1080 design pixels, 100 per world unit, camera 10.8 units tall
// centred on the origin) is letterboxed into the output, never stretched.
//
// Draw order: sprites and particles by sortingOrder (ascending), then higher world z first,
// then scene order; then UI widgets; then overlays by layer; then the designers' aids (F1).

#include "platform/core/engine.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/picture_cache.hpp"
#include "platform/render/screen_capture.hpp"
#include "platform/render/soft_blit.hpp"
#include "platform/render/text_cache.hpp"

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

class b2Shape;

namespace vel {

class SpriteRenderer;
class SpriteMask;
class ParticleDrawing;
class Text;
struct WorldRect;

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr float kDesignWidth = 1920.0f;
inline constexpr float kDesignHeight = 1080.0f;
inline constexpr float kPixelsPerUnit = 100.0f;

struct RenderOptions {
    bool headless = false;
    int width = 1920;   // headless surface, or the window's first size
    int height = 1080;
    // The window's size was asked for: it is kept when the desktop has room for it (else the
    // window fits the desktop, keeping its shape, and the log says so). Otherwise the window
    // takes at most nine tenths of the desktop.
    bool sizeAsked = false;
    std::string title;  // the window's, from the program
    std::filesystem::path assetsDir = "assets";
    bool vsync = true;
    // Masks composed on the CPU even where the renderer could blend them (tests compare both).
    bool cpuMasks = false;
    // Rasterised pictures kept across runs here (none when empty), within this many bytes.
    std::filesystem::path pictureCacheDir;
    std::uint64_t pictureCacheBytes = std::uint64_t{512} << 20;
    // The space beside the design area (a window of another shape), top to bottom; the program
    // sets the game's colours.
    Color fillTop{0, 0, 0, 1};
    Color fillBottom{0, 0, 0, 1};
};

// The design area inside the output: pixels, origin top left, and output pixels per design pixel.
struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;
    float scale = 1;
};

// Fits the 16:9 design into an output of `w` x `h` pixels, centred, bars on the long side.
Viewport fitDesign(int w, int h);

class RenderCanvas;

class RenderSystem : public EngineSystem, public OverlayHost, public ScreenCapture {
public:
    // Opens the window (or the offscreen surface) and provides itself as the engine's
    // OverlayHost and ScreenCapture. Throws RenderError when neither can be made.
    RenderSystem(Engine& engine, RenderOptions options);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Windowed: every frame is drawn and shown. Headless: only when `pixelsWanted`.
    void draw(bool pixelsWanted) override;
    // Draws one frame now, overlays included, and keeps its pixels for captureScreen (tests,
    // screenshots). Frames drawn for a waiting sequence keep the pixels before the overlays.
    void drawFrame();

    // Window events the renderer handles itself (fullscreen keys, F1, F5, close, pointer
    // position for the aids, presses taken by overlays). True when the event was consumed.
    bool handleEvent(const SDL_Event& event);
    void toggleFullscreen();
    void setDesignerAids(bool on) { aids_ = on; }
    bool designerAids() const { return aids_; }
    // Where the pointer is, in window pixels (the aids name the object under it).
    void setPointer(Vec2 windowPixel) { pointer_ = windowPixel; }

    // OverlayHost
    void addOverlay(Overlay* overlay) override;
    void removeOverlay(Overlay* overlay) override;
    // Offers a press to the overlays, highest layer first; true if one took it.
    bool overlayPointerPressed(Vec2 windowPixel);

    // ScreenCapture
    RgbImage captureScreen() const override;
    Vec2 screenSize() const override;

    // Geometry: the output in real pixels, the window in window pixels (they differ on
    // high-DPI displays), the design area in window pixels and in output pixels.
    Vec2 outputSize() const { return {static_cast<float>(outputW_), static_cast<float>(outputH_)}; }
    Vec2 windowSize() const;
    Viewport viewport() const { return viewport_; }
    Viewport windowViewport() const;
    Vec2 worldToOutput(Vec2 world) const;
    Vec2 outputToWorld(Vec2 output) const;

    // Called whenever the design area moves in the window (input maps pointers with it).
    void onViewportChanged(std::function<void(Vec2 windowSize, const Viewport& windowViewport)> listener) {
        viewportListener_ = std::move(listener);
    }

    // Extra painting over everything (designers' aids of other systems).
    using Painter = std::function<void(RenderCanvas& canvas)>;
    void addAidPainter(Painter painter) { aidPainters_.push_back(std::move(painter)); }

    // While a frame is only probed (to learn what it would draw), drawing calls note what they
    // would draw and return true instead of drawing: RenderCanvas and the renderer's own calls.
    bool noteInstead(const void* bytes, std::size_t size);
    // Whether the last frame was drawn and shown; in a window a frame that would look exactly
    // as the one on screen is not drawn again.
    bool presentedLastFrame() const { return presented_; }
    // In a window the scene's first drawing units that stayed the same for a few frames (the
    // clear, the room, a still doll) are kept in a composite texture; a frame copies it and draws
    // only what comes after. Off: every frame is drawn whole (tests compare the two).
    void setComposite(bool on) { compositeOn_ = on; }

    // A quad (texture may be null) cut to the clip rectangle in force, in output pixels.
    void drawQuad(SDL_Texture* texture, const SDL_Vertex vertices[4]);
    // A cached picture whose whole canvas covers `canvas` (output pixels), tinted.
    void drawPicture(const PictureCache::Entry& entry, const SDL_FRect& canvas, Color tint);

    // Windowed, a scene's pictures are rasterised as it loads, several at a time, instead of at
    // their first draw; so are they again once a resize has settled.
    void sceneLoaded() override;
    // Every picture the live objects name in their fields (sprites, images, picture arrays);
    // with `variants`, the arrays' and those of switched-off objects go there instead.
    std::vector<Picture> scenePictures(std::vector<Picture>* variants = nullptr) const;

    bool headless() const { return options_.headless; }
    bool gpuMasks() const { return gpuMasks_; }
    long long framesDrawn() const { return framesDrawn_; }
    // Pixels written to draw the last frame: the clear, every picture's quad as cut to its clip,
    // text, and the layers of masked runs. A measure of the fill work, not of what changed.
    long long pixelsFilled() const { return pixelsFilled_; }
    PictureCache& pictures() { return *pictures_; }
    TextCache& texts() { return *texts_; }
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    Engine& engine() const { return engine_; }

private:
    void coverScreenByItself();
    struct Quad;
    struct Item;
    struct MaskRun;

    void refreshOutput();
    void fillBesideDesign(bool designCovered);
    std::optional<std::size_t> coveringItem();
    // The design area: sprites, particles, UI. A probe draws nothing: it only asks for pictures.
    void drawScene(bool probe = false);
    void loadScenePictures();
    // Makes the pictures the next frame lacks, several at a time.
    void preloadFramePictures();
    void drawOnTop();   // overlays and designers' aids, in window pixels
    void collect(GameObject& object);
    void drawItem(const Item& item);
    void drawSprite(const SpriteRenderer& sprite);
    void drawParticles(const ParticleDrawing& particles);
    void drawMaskedRun(std::size_t begin, std::size_t end);
    // The part of the output a masked run can show in (empty: none).
    SDL_Rect maskedRunArea(std::size_t begin, std::size_t end, bool inside, const std::vector<const SpriteMask*>& masks);
    void blendMaskedLayer(SDL_Texture* sprites, const SDL_Rect& area, bool inside, int group);
    void cutMaskedLayer(const SDL_Rect& area, bool inside, int group);
    void clearArea(const SDL_Rect& area);  // to clear, in the render target
    void drawMasks(int group, const SDL_Rect& area);  // clears the area, then submitMasks
    void submitMasks(int group);
    void composeMaskedRun(std::size_t begin, std::size_t end, const SDL_Rect& area, bool inside, int group);
    bool spriteBounds(const SpriteRenderer& sprite, SDL_FRect& out);
    // The quad of a cached picture drawn at `world` (false for no picture).
    bool quadFor(const PictureCache::Entry* entry, const Affine2& world, bool flipX, bool flipY, Color tint,
                 Quad& out);
    bool maskQuad(const SpriteMask& mask, Quad& out);  // the mask's picture as a mask
    void submit(const Quad& quad);
    int clipQuad(const SDL_Vertex* quad, SDL_Vertex* out) const;
    void countFill(const SDL_Rect& area);
    bool copyQuad(const Quad& quad);
    void drawUi();
    void drawUiObject(GameObject& object, const SDL_Rect& design);
    bool rectQuad(const Picture& picture, const WorldRect& rect, Color tint, float scale, float uEnd, Quad& out);
    void drawRect(const Picture& picture, const WorldRect& rect, Color tint, float scale, float uEnd);
    void drawText(const Text& text);
    void drawOverlays();
    void drawAids();
    void outlineSpriteUnderPointer();
    void drawColliders(GameObject& object);
    bool drawShape(const b2Shape& shape, Vec2& centre);
    // Reads `area` of the drawn output (output pixels) into lastFrame_.
    void snapshot(const SDL_Rect& area);
    // Output pixels along the top that overlays keep to themselves.
    int reservedTop() const;
    SDL_Texture* layer(SDL_Texture*& texture, int access);
    void setClip(const SDL_Rect* rect);

    Engine& engine_;
    RenderOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // headless output
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<PictureCache> pictures_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<RenderCanvas> canvas_;
    int outputW_ = 0, outputH_ = 0;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size and place before it went fullscreen
    int windowedX_ = SDL_WINDOWPOS_CENTERED, windowedY_ = SDL_WINDOWPOS_CENTERED;
    Viewport viewport_;
    // Windowed: a new pixel scale waits until the window has kept its size for a moment, so a
    // resize by dragging re-rasterises once, not at every step.
    float pendingScale_ = 0;
    std::uint64_t pendingSince_ = 0;
    bool gpuMasks_ = false;
    bool copyQuads_ = false;  // software renderer: pictures as rotated copies, not triangles
    // Offscreen: pictures are blended straight into the surface's pixels (or a mask layer's).
    bool direct_ = false;
    PixelBuffer target_, screen_;
    std::vector<std::uint32_t> maskPixels_;
    // While sprites are drawn offscreen, drawing into the surface is queued and then done by
    // several threads, each over its own band of rows.
    struct DirectCommand {
        enum class Kind { exact, prepared, sampled, layer } kind;
        SDL_Rect clip;
        const SDL_Surface* pixels = nullptr;
        SDL_Rect visible{};
        SDL_Color tint{};
        PictureMap map;
        int x = 0, y = 0;
        const PreparedPicture* prepared = nullptr;
        const std::uint32_t* layer = nullptr;
        SDL_Rect area{};
    };
    std::vector<DirectCommand> commands_;
    bool deferring_ = false;
    std::deque<std::vector<std::uint32_t>> layerPool_;  // masked runs' layers waiting in the queue
    std::size_t layersUsed_ = 0, layerBytes_ = 0;
    void queueOrRun(const DirectCommand& command);
    static void runDirect(const DirectCommand& command, const PixelBuffer& target, const SDL_Rect& band);
    void flushDirect();
    // Offscreen: pictures drawn the same way in consecutive frames are sampled once, keyed by
    // the cache entry, tint and map (the map's origin within its pixel); dropped when not drawn
    // in a frame.
    struct PreparedKey {
        std::uint64_t picture;
        std::uint32_t tint;
        float map[10];
        friend bool operator==(const PreparedKey&, const PreparedKey&) = default;
    };
    struct PreparedKeyHash {
        std::size_t operator()(const PreparedKey& k) const;
    };
    struct Prepared {
        PreparedPicture picture;
        long long lastFrame = 0;
        bool made = false;
    };
    std::unordered_map<PreparedKey, Prepared, PreparedKeyHash> prepared_;
    void drawDirect(const Quad& quad);
    SDL_BlendMode keepInside_{}, keepOutside_{}, premultiplied_{};
    SDL_Texture* spriteLayer_ = nullptr;
    SDL_Texture* maskLayer_ = nullptr;
    SDL_Texture* uploadLayer_ = nullptr;
    int layerW_ = 0, layerH_ = 0;
    std::vector<Item> items_;
    std::vector<Item> overUi_;  // particle systems drawn after the UI
    std::map<int, std::vector<const SpriteMask*>> masks_;  // live masks by group, this frame
    std::vector<std::uint32_t> readBack_, maskBack_;
    std::vector<Overlay*> overlays_;
    std::vector<Painter> aidPainters_;
    std::function<void(Vec2, const Viewport&)> viewportListener_;
    Viewport lastToldViewport_{-1, -1, -1, -1, 0};
    Vec2 lastToldWindow_{-1, -1};
    RgbImage lastFrame_;
    long long framesDrawn_ = 0;
    long long pixelsFilled_ = 0;
    bool aids_ = false;
    bool probing_ = false;
    // What a probed frame would draw, hashed; the shown frame's, and whether it must be redrawn
    // anyway (the window was exposed or resized).
    std::uint64_t frameHash_ = 0, shownHash_ = 0;
    bool mustRedraw_ = true;
    bool presented_ = false;
    bool sameAsShown();
    // A probed frame's drawing units (the fill, each quad, text and masked run of the scene, in
    // order): what each notes, hashed, and the output pixels it can touch.
    struct Unit {
        std::uint64_t hash;
        SDL_Rect bounds;
    };
    struct UnitList {
        std::uint64_t before = 0;  // what the frame notes before its first unit (the geometry)
        std::vector<Unit> units;
        bool known = false;
    };
    UnitList probed_, shownUnits_;
    std::uint64_t unitHash_ = 0;
    SDL_Rect unitBounds_{};
    bool countingUnits_ = false, nestedUnits_ = false, listingUnits_ = false;
    std::size_t units_ = 0;
    void growUnit(const SDL_Rect& area);
    // The areas where two frames' units differ (their bounds in both); false when they differ
    // over more than `most` output pixels.
    bool changedAreas(const UnitList& from, const UnitList& to, long long most, std::vector<SDL_Rect>& out) const;
    // In a window the scene is drawn into the composite, which keeps the last frame's scene:
    // a frame draws again only the areas where its units differ from what the composite holds,
    // each cut to its area, then copies the composite onto the screen.
    struct Composite {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        UnitList holds;  // the units it was drawn from
    } composite_;
    bool compositeOn_ = true;
    bool compositeFailed_ = false;  // the renderer gave no composite texture (until a reset)
    // This frame: drawn straight, its changed areas drawn into the composite (then shown), or
    // onto the screen over the rest of the composite.
    enum class CompositeMode { none, into, over } compositeMode_ = CompositeMode::none;
    std::vector<SDL_Rect> redraw_;   // this frame's areas to draw again in it
    std::optional<SDL_Rect> area_;   // the area being drawn again: clips and units are cut to it
    SDL_Texture* sceneTarget_ = nullptr;  // where the scene is drawn: the screen or the composite
    bool drawsUnit();
    void planComposite(const UnitList& last);
    bool startComposite();
    void noComposite();
    void showComposite(const std::vector<SDL_Rect>& areas);
    std::vector<SDL_Rect> outside(const std::vector<SDL_Rect>& areas) const;
    void dropComposite(bool texture);
    // The fill, the sprites, the UI and what shows over it.
    void drawSceneUnits(std::optional<std::size_t> cover);
    bool fullscreen_ = false;
    Vec2 pointer_{-1, -1};
    SDL_Rect clip_{0, 0, 0, 0};  // the clip rectangle in force, for cutting geometry
    long long counter_ = 0;
};

// Registers SpriteRenderer and SpriteMask with the scene loader's registry.
void registerRenderComponents(ComponentRegistry& registry);

}  // namespace vel
