/*
 * Draws a frame only when its picture would differ from the last one. gather fills next_ from the
 * engine, present compares it with shown_, and draw sends it to the renderer and then swaps the
 * two. init, or rebuild after a lost context, has to succeed before the interface can be drawn.
 */
#include "eng/backend/gl/frame_presenter.h"

#include <utility>

#include "eng/engine.h"
#include "gl_renderer.h"

namespace eng::gl {

FramePresenter::FramePresenter(Fonts& fonts)
    : fonts_(fonts), renderer_(std::make_unique<GlRenderer>(fonts)) {}
FramePresenter::~FramePresenter() = default;

bool FramePresenter::init(std::string* why) {
    return renderer_->init(why);
}

bool FramePresenter::rebuild(std::string* why) {
    // The old names belong to the lost context: deleting them does nothing but leave errors behind,
    // which the new renderer's start-up must not take for its own.
    renderer_.reset();
    // Bounded, since glGetError may go on reporting errors when no working context is current.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
    }
    renderer_ = std::make_unique<GlRenderer>(fonts_);
    // The new context holds none of the old picture, so the next present must draw even if the
    // state is unchanged.
    shownValid_ = false;
    return renderer_->init(why);
}

void FramePresenter::gather(Engine& engine, Vec2 size) {
    engine.setScreenSize(size);
    // A new scene starts from its own camera (one loaded where the last one lay in memory too).
    const Scene& scene = engine.activeScene();
    if (&scene != lastScene_ || scene.buildIndex() != lastBuildIndex_) {
        view_.reset();
        lastScene_ = &scene;
        lastBuildIndex_ = scene.buildIndex();
    }
    if (engine.takeViewResetRequest()) view_.reset();
    gatherFrame(engine, size, view_, next_);
    // Behind a full backdrop gatherFrame leaves a default camera, so camera_ keeps the one from
    // the last visible scene.
    if (next_.first == 0) camera_ = next_.camera;
}

void FramePresenter::setMinCaptionPixels(float px) {
    renderer_->setMinCaptionPixels(px);
}

void FramePresenter::draw() {
    const FrameState& f = next_;
    renderer_->beginFrame(int(f.size.x), int(f.size.y), {f.clear.r, f.clear.g, f.clear.b, 1});
    if (f.first == 0) renderer_->drawScene(f.scene, f.camera);
    renderer_->drawUi(f.ui, f.first);
    renderer_->endFrame();
    // Must follow the last use of f, which refers to next_ itself.
    std::swap(next_, shown_);
    shownValid_ = true;
}

bool FramePresenter::present(Engine& engine, Vec2 size, bool always) {
    gather(engine, size);
    // Taken before the test, so that a request is used up even when always alone would force the
    // drawing.
    bool asked = engine.takeRedrawRequest();
    if (!always && !asked && shownValid_ && sameImage(next_, shown_)) return false;
    draw();
    engine.setLastDrawCalls(renderer_->drawCalls());
    return true;
}

// Unlike present, this leaves a pending redraw request in place.
void FramePresenter::redraw(Engine& engine, Vec2 size) {
    gather(engine, size);
    draw();
}

void FramePresenter::clear(Vec2 size, Color color) {
    renderer_->beginFrame(int(size.x), int(size.y), color);
}

bool FramePresenter::writePicture(const std::string& path, std::string* why) {
    return renderer_->writePicture(path, why);
}

void FramePresenter::finish() {
    glFinish();
}

float FramePresenter::smallestCaptionPixels() const {
    return renderer_->smallestCaptionPixels();
}

int FramePresenter::drawCalls() const {
    return renderer_->drawCalls();
}

int glVersion() {
#ifdef RB_GLES
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Same form as epoxy's number: version 3.0 gives 30.
    return major * 10 + minor;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace eng::gl
