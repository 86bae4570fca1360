// The GL renderer's interface: quads batched by program and texture, the cuts that spare covered
// pixels, and the caches of text rasters (packed in atlas pages) and pictures.
#include <algorithm>
#include <cmath>

#include "eng/backend/gl/png.h"
#include "eng/log.h"
#include "eng/resources.h"
#include "gl_renderer.h"

namespace eng::gl {

void GlRenderer::addQuad(const Vec3 c[4], const Vec2 uv[4], Vec4 color, QuadKind kind, GLuint texture,
                         Vec2 half, float corner) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order)
        quads_.push_back({c[k].x, c[k].y, c[k].z, uv[k].x, uv[k].y, color.r, color.g, color.b, color.a,
                          half.x, half.y, corner});
    QuadItem item{kind, texture, Vec2(c[0]), Vec2(c[0])};
    for (int k = 1; k < 4; ++k) {
        item.min = glm::min(item.min, Vec2(c[k]));
        item.max = glm::max(item.max, Vec2(c[k]));
    }
    quadItems_.push_back(item);
}

void GlRenderer::addQuad(const Vec3 c[4], Vec2 uv0, Vec2 uv1, Vec4 color, QuadKind kind, GLuint texture) {
    const Vec2 uv[4] = {{uv0.x, uv0.y}, {uv1.x, uv0.y}, {uv1.x, uv1.y}, {uv0.x, uv1.y}};
    addQuad(c, uv, color, kind, texture, {0, 0}, 0);
}

void GlRenderer::addFill(const Rect& piece, Vec2 centre, Vec4 color, QuadKind kind, Vec2 half, float corner) {
    // A rounded fill's uv is the offset from its whole rectangle's centre, so a piece of it shades
    // exactly as the whole would there.
    const Vec2 at[4] = {piece.min, {piece.max.x, piece.min.y}, piece.max, {piece.min.x, piece.max.y}};
    Vec3 c[4];
    Vec2 uv[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = Vec3(at[k], 0);
        uv[k] = at[k] - centre;
    }
    addQuad(c, uv, color, kind, 0, half, corner);
}

void GlRenderer::flushQuads(const Mat4& matrix, bool reorder) {
    if (quadItems_.empty()) return;
    const std::size_t n = quadItems_.size();
    auto sameBatch = [&](std::size_t a, std::size_t b) {
        return quadItems_[a].kind == quadItems_[b].kind && quadItems_[a].texture == quadItems_[b].texture;
    };
    // Interface quads drawn in their own order would change program at almost every one (a button's
    // face, then its label, then the next face). Only quads that overlap must keep their order, so each
    // goes one layer above the highest earlier quad it overlaps of another batch, and layers are drawn
    // in turn, each batch of a layer in one call.
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = i;
    // The layering compares every pair; past a few thousand quads that costs more than it saves.
    constexpr std::size_t kMostReordered = 2048;
    if (reorder && n <= kMostReordered) {
        layer_.assign(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const QuadItem& a = quadItems_[i];
            for (std::size_t j = 0; j < i; ++j) {
                const QuadItem& b = quadItems_[j];
                bool overlap =
                    a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
                if (overlap) layer_[i] = std::max(layer_[i], layer_[j] + (sameBatch(i, j) ? 0 : 1));
            }
        }
        std::stable_sort(order_.begin(), order_.end(), [&](std::size_t a, std::size_t b) {
            const QuadItem &x = quadItems_[a], &y = quadItems_[b];
            if (layer_[a] != layer_[b]) return layer_[a] < layer_[b];
            if (x.kind != y.kind) return x.kind < y.kind;
            return x.texture < y.texture;
        });
    }
    ordered_.clear();
    ordered_.reserve(quads_.size());
    for (std::size_t i : order_)
        ordered_.insert(ordered_.end(), quads_.begin() + 6 * i, quads_.begin() + 6 * i + 6);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Fresh storage each time, as for instances: no waiting on the draws before.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(ordered_.size() * sizeof(QuadVertex)), ordered_.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && sameBatch(order_[end], order_[first])) ++end;
        const QuadItem& q = quadItems_[order_[first]];
        // Blending leaves a wholly covered pixel as it draws it, at the cost of reading it first.
        if (q.kind == QuadKind::Solid)
            glDisable(GL_BLEND);
        else
            glEnable(GL_BLEND);
        GLuint prog = quadProgram_[std::size_t(q.kind)];
        glUseProgram(prog);
        glUniformMatrix4fv(uniform(prog, "uMatrix"), 1, GL_FALSE, &matrix[0][0]);
        glUniform1i(uniform(prog, "uTex"), 0);
        glBindTexture(GL_TEXTURE_2D, q.texture ? q.texture : white_);
        glDrawArrays(GL_TRIANGLES, GLint(6 * first), GLsizei(6 * (end - first)));
        ++drawCalls_;
        first = end;
    }
    glEnable(GL_BLEND);
    quads_.clear();
    quadItems_.clear();
}

void GlRenderer::drawUi(const std::vector<UiItem>& items, std::size_t first) {
    if (!ready_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Pixels, origin top left.
    Mat4 ortho(1);
    ortho[0][0] = 2.0f / float(std::max(width_, 1));
    ortho[1][1] = -2.0f / float(std::max(height_, 1));
    ortho[3][0] = -1;
    ortho[3][1] = 1;
    // Each item as the quad it draws; then each drawn but for what the next one hides.
    uiQuads_.clear();
    for (std::size_t i = first; i < items.size(); ++i) {
        const UiItem& it = items[i];
        UiQuad q;
        q.r = it.rect;
        q.half = q.r.size() * 0.5f;
        q.color = it.color;
        q.corner = it.corner;
        if (it.kind == UiItem::Kind::Text) {
            const Texture* t = text(it.text, it.pixelSize, it.wrapWidth, it.align, it.ink, 0);
            if (!t) continue;
            q.tex = t->id;
            q.uv0 = t->uv0;
            q.uv1 = t->uv1;
            q.kind = it.shadow ? QuadKind::Coverage : QuadKind::Picture;
            // The raster is laid out unscaled; the widget's scale (a pulse) scales it about the rectangle.
            q.r = textRasterRect(it, Vec2(float(t->width), float(t->height)));
        } else if (it.kind == UiItem::Kind::Sprite) {
            const Texture* t = sprite(it.sprite);
            q.tex = t ? t->id : 0;
            q.kind = q.tex ? (it.shadow ? QuadKind::Coverage : QuadKind::Picture) : QuadKind::Fill;
        }
        if (q.kind == QuadKind::Fill && it.corner > 0) q.kind = QuadKind::Rounded;
        // Fills sample nothing: whatever texture they name, they batch with every other fill.
        if (q.kind == QuadKind::Fill || q.kind == QuadKind::Rounded) q.tex = 0;
        uiQuads_.push_back(q);
    }
    for (std::size_t i = 0; i < uiQuads_.size(); ++i) {
        const UiQuad& q = uiQuads_[i];
        const Vec3 corners[4] = {{q.r.min.x, q.r.min.y, 0},
                                 {q.r.max.x, q.r.min.y, 0},
                                 {q.r.max.x, q.r.max.y, 0},
                                 {q.r.min.x, q.r.max.y, 0}};
        if (q.kind != QuadKind::Fill && q.kind != QuadKind::Rounded) {
            addQuad(corners, q.uv0, q.uv1, q.color, q.kind, q.tex);
            continue;
        }
        // A button's shadow lies under its face: of the shadow only the rim beyond the face is drawn,
        // and of a face its opaque middle is a plain fill; the picture is the same, for fewer pixels
        // through the rounding's arithmetic.
        pieces_.assign(1, q.r);
        if (i + 1 < uiQuads_.size()) subtractAll(pieces_, opaqueCore(uiQuads_[i + 1]));
        Vec2 centre = q.r.center();
        OpaqueCore own = q.kind == QuadKind::Rounded ? opaqueCore(q) : OpaqueCore{};
        for (const Rect& p : pieces_) {
            for (const Rect& core : own) {
                Rect middle{glm::max(p.min, core.min), glm::min(p.max, core.max)};
                if (middle.min.x < middle.max.x && middle.min.y < middle.max.y)
                    addFill(middle, centre, q.color, QuadKind::Solid, q.half, q.corner);
            }
            rim_.assign(1, p);
            subtractAll(rim_, own);
            QuadKind kind = q.kind == QuadKind::Fill && q.color.a >= 1 ? QuadKind::Solid : q.kind;
            for (const Rect& r : rim_) addFill(r, centre, q.color, kind, q.half, q.corner);
        }
    }
    flushQuads(ortho, true);
}

void GlRenderer::subtract(const Rect& a, const Rect& b, std::vector<Rect>& out) {
    Rect cut{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    if (cut.min.x >= cut.max.x || cut.min.y >= cut.max.y) {
        out.push_back(a);
        return;
    }
    // Bands above and below the cut, then left and right of it.
    if (a.min.y < cut.min.y) out.push_back({a.min, {a.max.x, cut.min.y}});
    if (cut.max.y < a.max.y) out.push_back({{a.min.x, cut.max.y}, a.max});
    if (a.min.x < cut.min.x) out.push_back({{a.min.x, cut.min.y}, {cut.min.x, cut.max.y}});
    if (cut.max.x < a.max.x) out.push_back({{cut.max.x, cut.min.y}, {a.max.x, cut.max.y}});
}

void GlRenderer::subtractAll(std::vector<Rect>& pieces, const OpaqueCore& cuts) {
    for (const Rect& cut : cuts) {
        cut_.clear();
        for (const Rect& p : pieces) subtract(p, cut, cut_);
        pieces.swap(cut_);
    }
}

GlRenderer::OpaqueCore GlRenderer::opaqueCore(const UiQuad& q) {
    // Where a fill of full alpha covers every pixel centre wholly. A rounded one does so inside the
    // cross its straight sides make: half a pixel in from each side (the edge's smoothing; a hair
    // more, so rounding never leaves the last level short of full) and clear of the corners.
    OpaqueCore out;
    if ((q.kind != QuadKind::Fill && q.kind != QuadKind::Rounded) || q.color.a < 1) return out;
    if (q.kind == QuadKind::Fill) {
        out.add(q.r);
        return out;
    }
    float c = q.corner;
    constexpr float kEdge = 0.51f;
    if (c < kEdge || c > std::min(q.half.x, q.half.y)) return out;
    out.add({{q.r.min.x + c, q.r.min.y + kEdge}, {q.r.max.x - c, q.r.max.y - kEdge}});
    out.add({{q.r.min.x + kEdge, q.r.min.y + c}, {q.r.min.x + c, q.r.max.y - c}});
    out.add({{q.r.max.x - c, q.r.min.y + c}, {q.r.max.x - kEdge, q.r.max.y - c}});
    return out;
}

namespace {

// Premultiplied, so filtering never darkens the edges of glyphs.
std::vector<std::uint8_t> premultiplied(const Bitmap& bmp) {
    std::vector<std::uint8_t> pm(bmp.rgba.size());
    for (std::size_t i = 0; i + 3 < bmp.rgba.size(); i += 4) {
        unsigned a = bmp.rgba[i + 3];
        for (std::size_t k = 0; k < 3; ++k) pm[i + k] = std::uint8_t((bmp.rgba[i + k] * a + 127) / 255);
        pm[i + 3] = std::uint8_t(a);
    }
    return pm;
}

}  // namespace

GlRenderer::Texture GlRenderer::upload(const Bitmap& bmp) {
    Texture t;
    t.width = bmp.width;
    t.height = bmp.height;
    std::vector<std::uint8_t> pm = premultiplied(bmp);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pm.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GlRenderer::Texture GlRenderer::place(const Bitmap& bmp) {
    constexpr int kGap = 2;  // transparent pixels between neighbours, so filtering never bleeds
    int w = bmp.width + kGap, h = bmp.height + kGap;
    if (w > kAtlasSize || h > kAtlasSize) return upload(bmp);
    AtlasPage* page = nullptr;
    for (auto& p : pages_) {
        if (p.x + w > kAtlasSize) {  // the next shelf
            p.y += p.shelf;
            p.x = 0;
            p.shelf = 0;
        }
        if (p.y + h <= kAtlasSize) {
            page = &p;
            break;
        }
    }
    if (!page && int(pages_.size()) < kAtlasPages) {
        AtlasPage p;
        std::vector<std::uint8_t> clear(std::size_t(kAtlasSize) * kAtlasSize * 4, 0);
        glGenTextures(1, &p.id);
        glBindTexture(GL_TEXTURE_2D, p.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     clear.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(p);
        page = &pages_.back();
    }
    if (!page) {
        // Full: this one gets a texture of its own, and the pages start afresh after this frame.
        atlasFull_ = true;
        return upload(bmp);
    }
    std::vector<std::uint8_t> pm = premultiplied(bmp);
    glBindTexture(GL_TEXTURE_2D, page->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, page->x, page->y, bmp.width, bmp.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    pm.data());
    Texture t;
    t.id = page->id;
    t.own = false;
    t.width = bmp.width;
    t.height = bmp.height;
    t.uv0 = Vec2(float(page->x), float(page->y)) / float(kAtlasSize);
    t.uv1 = Vec2(float(page->x + bmp.width), float(page->y + bmp.height)) / float(kAtlasSize);
    page->x += w;
    page->shelf = std::max(page->shelf, h);
    return t;
}

void GlRenderer::drop(Texture& t) {
    if (t.own && t.id) glDeleteTextures(1, &t.id);
    t.id = 0;
}

const GlRenderer::Texture* GlRenderer::text(const std::string& s, int pixelSize, float wrapWidth,
                                            TextAlign align, Vec4 ink, int outline) {
    if (!fonts_.usable()) return nullptr;
    auto q = [](float v) { return std::to_string(int(std::lround(v * 255))); };
    std::string key = s + '\x1f' + std::to_string(pixelSize) + ',' +
                      std::to_string(int(std::lround(wrapWidth))) + ',' + std::to_string(int(align)) + ',' +
                      q(ink.r) + ',' + q(ink.g) + ',' + q(ink.b) + ',' + std::to_string(outline);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        Bitmap bmp = fonts_.render(parseMarkup(s), {ink.r, ink.g, ink.b, 1}, pixelSize, wrapWidth, align,
                                   outline, {0.05f, 0.06f, 0.08f, 1});
        Texture t;
        if (bmp.width > 0 && bmp.height > 0) t = place(bmp);
        it = texts_.emplace(std::move(key), t).first;
    }
    it->second.lastUsed = frame_;
    return it->second.id ? &it->second : nullptr;
}

const GlRenderer::Texture* GlRenderer::sprite(const std::string& name) {
    auto it = sprites_.find(name);
    if (it == sprites_.end()) {
        Texture t;
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        std::string path =
            Resources::root() + "/" + name + (name.size() > 4 && name.ends_with(".png") ? "" : ".png");
        if (readPng(path, rgba, &w, &h)) {
            Bitmap bmp{w, h, std::move(rgba)};
            t = upload(bmp);
        } else {
            Log::warning("Picture '" + name + "' not found or unreadable (" + path +
                         "); drawn as a plain colour");
        }
        it = sprites_.emplace(name, t).first;
    }
    return it->second.id ? &it->second : nullptr;
}

void GlRenderer::endFrame() {
    // Texts not drawn for ten seconds or so go; a label that changes every frame (a counter) does not
    // pile up rasters. Full atlas pages start again empty, refilled by the next frame's texts.
    constexpr std::uint64_t kKeepFrames = 600;
    constexpr std::size_t kMaxTexts = 512;
    for (auto it = texts_.begin(); it != texts_.end();) {
        bool old = frame_ - it->second.lastUsed > kKeepFrames ||
                   (texts_.size() > kMaxTexts && it->second.lastUsed < frame_) ||
                   (atlasFull_ && !it->second.own);
        if (old) {
            drop(it->second);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (atlasFull_) {
        for (auto& p : pages_) p.x = p.y = p.shelf = 0;
        atlasFull_ = false;
    }
}

}  // namespace eng::gl
