#pragma once
// What a platform does to put a frame on its surface: gather the engine's frame, compare it with the
// picture shown, and draw it only when it differs, a redraw was asked for or the caller wants it
// anyway. Holds the renderer, the player's view and the camera last gathered; needs the platform's
// GL context current from init() on, and at its end. Nothing of OpenGL shows here.
#include <memory>
#include <string>

#include "eng/backend/gl/camera_view.h"
#include "eng/backend/gl/fonts.h"
#include "eng/backend/gl/frame_state.h"
#include "eng/backend/gl/view_control.h"

namespace eng::gl {

class GlRenderer;

// The least font size of a machine's caption, in window units (CSS pixels in a page): a whole machine on
// a phone's screen would otherwise caption it in specks.
inline constexpr float kMinCaptionUnits = 10;

class FramePresenter {
public:
    explicit FramePresenter(Fonts& fonts);
    ~FramePresenter();
    FramePresenter(const FramePresenter&) = delete;
    FramePresenter& operator=(const FramePresenter&) = delete;

    // Compiles the shaders and builds the shapes; false with the reason.
    bool init(std::string* why);
    // The context came back empty after it was lost: programs, buffers, textures and text built anew,
    // and the next frame drawn whatever it shows.
    bool rebuild(std::string* why);

    // Gathers the frame at `size` pixels (the engine's screen size follows) and draws it when it
    // differs from the one shown, when the engine asked for a redraw (the request is taken either
    // way) or when `always`. True when it drew: the platform shows it then.
    bool present(Engine& engine, Vec2 size, bool always);
    // Gathers and draws the frame, the redraw request and the draw call count left alone (a
    // screenshot, benchmarks).
    void redraw(Engine& engine, Vec2 size);
    // A frame of nothing but `color`.
    void clear(Vec2 size, Color color);

    // Machine captions are drawn with at least this font size, in pixels of the surface.
    void setMinCaptionPixels(float px);
    // The font size of the smallest machine caption of the frame drawn last, in surface pixels (0: none).
    float smallestCaptionPixels() const;

    // The frame drawn last written as a PNG file; false with the reason.
    bool writePicture(const std::string& path, std::string* why);
    // Waits for the GPU to finish.
    void finish();
    // Draw calls of the frame drawn last.
    int drawCalls() const;

    // The player's view of the scene: the platform feeds it pointers.
    ViewControl& view() { return view_; }
    // The camera of the scene last gathered (pans and zooms by the pointer use it).
    const CameraView& camera() const { return camera_; }

private:
    void gather(Engine& engine, Vec2 size);
    // Draws the frame gathered last, which is the one shown from then on.
    void draw();

    Fonts& fonts_;
    std::unique_ptr<GlRenderer> renderer_;
    ViewControl view_;
    FrameState next_, shown_;  // the frame being decided, and the one on screen
    bool shownValid_ = false;
    CameraView camera_;
    const Scene* lastScene_ = nullptr;
    int lastBuildIndex_ = -1;
};

// The current context's OpenGL version times ten (33 for 3.3).
int glVersion();

}  // namespace eng::gl
