// rb_icon OUTDIR: draws the game's icon, a white ball and a black ball on a rail over a gate board,
// as one SVG and as PNGs at the sizes desktops ask for. Both come from the same list of shapes, so the
// pictures match; the PNGs are supersampled 4 x 4 a pixel.
//
// Writes OUTDIR/rollingbits.svg and OUTDIR/<N>x<N>/rollingbits.png for every size.
//
// rb_icon --page OUTDIR: the page's set instead, for browsers and home screens: icon.svg, icon-32.png,
// icon-192.png, icon-512.png, icon-maskable-192.png and icon-maskable-512.png, apple-touch-icon.png.
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// Shapes in a 256 x 256 design space, drawn in order.
struct Shape {
    enum Kind { RoundRect, Circle, Capsule } kind;
    float x0, y0, x1, y1;  // RoundRect: corners; Circle: centre, radius in x1; Capsule: the two ends
    float r;               // RoundRect: corner radius; Capsule: half the stroke width
    Rgb fill;
};

const Shape kIcon[] = {
    {Shape::RoundRect, 8, 8, 248, 248, 44, {0x4f, 0x5d, 0x73}},     // the tile
    {Shape::RoundRect, 40, 132, 216, 220, 14, {0x8e, 0x9e, 0xb6}},  // a gate board
    {Shape::Capsule, 34, 78, 150, 78, 9, {0x1d, 0x21, 0x29}},       // the rail, dark on the tile
    {Shape::Capsule, 150, 78, 196, 124, 9, {0x1d, 0x21, 0x29}},
    {Shape::Capsule, 196, 124, 196, 176, 9, {0x1d, 0x21, 0x29}},
    {Shape::Capsule, 72, 176, 196, 176, 7, {0xf2, 0xc9, 0x4c}},  // a lit wire on the board
    {Shape::Circle, 74, 62, 40, 0, 0, {0x14, 0x16, 0x1b}},       // white ball: dark outline, body
    {Shape::Circle, 74, 62, 34, 0, 0, {0xf4, 0xf2, 0xea}},
    {Shape::Circle, 62, 50, 9, 0, 0, {0xff, 0xff, 0xff}},     // its highlight
    {Shape::Circle, 150, 176, 40, 0, 0, {0xe6, 0xea, 0xf2}},  // black ball: light rim, body
    {Shape::Circle, 150, 176, 34, 0, 0, {0x12, 0x14, 0x18}},
    {Shape::Circle, 138, 164, 7, 0, 0, {0x8a, 0x92, 0xa0}},  // its highlight
};

const int kSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

// Signed distance from (x, y) to the shape's edge, negative inside.
float distance(const Shape& s, float x, float y) {
    switch (s.kind) {
        case Shape::RoundRect: {
            float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
            float qx = std::fabs(x - cx) - (s.x1 - s.x0) / 2 + s.r;
            float qy = std::fabs(y - cy) - (s.y1 - s.y0) / 2 + s.r;
            float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            return outside + std::min(std::max(qx, qy), 0.0f) - s.r;
        }
        case Shape::Circle:
            return std::hypot(x - s.x0, y - s.y0) - s.x1;
        case Shape::Capsule: {
            float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
            float t = std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            return std::hypot(x - (s.x0 + t * dx), y - (s.y0 + t * dy)) - s.r;
        }
    }
    return 1;
}

// A full-bleed picture, for launchers that cut their own shape out of it (a circle, a squircle): the
// tile's colour fills the square and the rest is shrunk into the middle, inside the circle of 40 % of
// the size that every such cut keeps.
constexpr float kSafeScale = 0.75f;

std::vector<std::uint8_t> raster(int size, bool fullBleed = false) {
    constexpr int kSub = 4;
    std::vector<std::uint8_t> rgba(std::size_t(size) * std::size_t(size) * 4);
    float scale = 256.0f / float(size);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            float acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    float x = (float(px) + (float(sx) + 0.5f) / kSub) * scale;
                    float y = (float(py) + (float(sy) + 0.5f) / kSub) * scale;
                    const Shape* top = nullptr;
                    if (fullBleed) {
                        top = &kIcon[0];
                        float ix = 128 + (x - 128) / kSafeScale, iy = 128 + (y - 128) / kSafeScale;
                        for (const Shape& s : kIcon)
                            if (&s != &kIcon[0] && distance(s, ix, iy) < 0) top = &s;
                    } else {
                        for (const Shape& s : kIcon)
                            if (distance(s, x, y) < 0) top = &s;
                    }
                    if (!top) continue;
                    acc[0] += float(top->fill.r);
                    acc[1] += float(top->fill.g);
                    acc[2] += float(top->fill.b);
                    acc[3] += 255;
                }
            std::uint8_t* out = &rgba[(std::size_t(py) * std::size_t(size) + std::size_t(px)) * 4];
            float n = kSub * kSub;
            // Colour averaged over the covered samples only, so edges do not darken towards black.
            float covered = acc[3] / 255;
            for (int c = 0; c < 3; ++c)
                out[c] = std::uint8_t(covered > 0 ? std::lround(acc[c] / covered) : 0);
            out[3] = std::uint8_t(std::lround(acc[3] / n));
        }
    return rgba;
}

std::string hex(Rgb c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

std::string svg() {
    std::string s =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Rolling Bits</title>\n";
    char buf[256];
    for (const Shape& sh : kIcon) {
        switch (sh.kind) {
            case Shape::RoundRect:
                std::snprintf(
                    buf, sizeof buf,
                    "  <rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n",
                    double(sh.x0), double(sh.y0), double(sh.x1 - sh.x0), double(sh.y1 - sh.y0), double(sh.r),
                    hex(sh.fill).c_str());
                break;
            case Shape::Circle:
                std::snprintf(buf, sizeof buf, "  <circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n",
                              double(sh.x0), double(sh.y0), double(sh.x1), hex(sh.fill).c_str());
                break;
            case Shape::Capsule:
                std::snprintf(
                    buf, sizeof buf,
                    "  <line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\" stroke-width=\"%g\" "
                    "stroke-linecap=\"round\"/>\n",
                    double(sh.x0), double(sh.y0), double(sh.x1), double(sh.y1), hex(sh.fill).c_str(),
                    double(2 * sh.r));
                break;
        }
        s += buf;
    }
    return s + "</svg>\n";
}

bool writeSvg(const std::filesystem::path& file) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << svg();
    if (!f) std::fprintf(stderr, "rb_icon: cannot write %s\n", file.c_str());
    return bool(f);
}

bool writePng(const std::filesystem::path& file, int size, bool fullBleed) {
    auto px = raster(size, fullBleed);
    if (stbi_write_png(file.c_str(), size, size, 4, px.data(), size * 4)) return true;
    std::fprintf(stderr, "rb_icon: cannot write %s\n", file.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool page = argc == 3 && std::string(argv[1]) == "--page";
    if (argc != 2 && !page) {
        std::fprintf(stderr, "usage: rb_icon OUTDIR | rb_icon --page OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[page ? 2 : 1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (page) {
        // Home screens want an opaque square (iOS rounds it itself and would fill clear corners black).
        struct Item {
            const char* name;
            int size;
            bool fullBleed;
        };
        const Item items[] = {{"icon-32.png", 32, false},           {"icon-192.png", 192, false},
                              {"icon-512.png", 512, false},         {"icon-maskable-192.png", 192, true},
                              {"icon-maskable-512.png", 512, true}, {"apple-touch-icon.png", 180, true}};
        if (!writeSvg(out / "icon.svg")) return 1;
        for (const Item& i : items)
            if (!writePng(out / i.name, i.size, i.fullBleed)) return 1;
        return 0;
    }
    if (!writeSvg(out / "rollingbits.svg")) return 1;
    for (int size : kSizes) {
        fs::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
        fs::create_directories(dir, ec);
        if (!writePng(dir / "rollingbits.png", size, false)) return 1;
    }
    return 0;
}
