#pragma once
// The page's fonts: the subset font the build ships (RB_WEB_FONT), rasterised with stb_truetype.
#include <memory>
#include <vector>

#include "eng/backend/gl/fonts.h"

namespace eng::web {

class StbFonts : public gl::Fonts {
public:
    StbFonts();
    ~StbFonts() override;

    // Reads the font; one error line when it is missing or damaged (the game runs on without text)
    // or has no Chinese characters. False when no font is usable.
    bool open();
    bool usable() const override { return face_ != nullptr; }

    int lineSkip(int pixelSize) override;
    Vec2 measure(const std::vector<gl::TextRun>& runs, int pixelSize, float wrapWidth) override;

private:
    gl::Bitmap rasterise(const std::vector<gl::TextRun>& runs, Color ink, int pixelSize, float wrapWidth,
                         TextAlign align, int outline, Color outlineColor) override;

    struct Face;
    std::unique_ptr<Face> face_;
};

}  // namespace eng::web
