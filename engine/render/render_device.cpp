/*
 * Sits between drawing code and a backend: it checks each call, gathers triangles into one pending
 * batch and passes finished batches to the Backend functions. Text takes the same path, as a
 * textured quad from the text cache. BeginFrame decides once whether the frame is drawn; a frame
 * that is not drawn runs the same checks, batching and counting, but its clears, viewports and
 * batches stay away from the backend. Whatever changes the clip, the texture or the pixels must
 * flush first, because queued triangles belong to the state in which they were queued.
 */
#include "engine/render/render_device.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/render/png.h"
#include "engine/render/text_cache.h"

namespace tug {

// The cache gets a reference to a device whose derived part is not constructed yet, so its
// constructor must not call the pure virtual functions.
RenderDevice::RenderDevice() : text_(std::make_unique<TextCache>(*this)) {}

// Defined here because the header only declares TextCache, and unique_ptr needs the complete type
// to delete it.
RenderDevice::~RenderDevice() = default;

void RenderDevice::SetFontFiles(std::string regular, std::string bold) {
    TextCache::SetFontFiles(std::move(regular), std::move(bold));
}

// Must run from the derived destructor: once that has finished, virtual calls no longer reach the
// backend. Queued triangles are dropped, not drawn. A second call finds no textures left to
// destroy.
void RenderDevice::ReleaseAll() {
    if (text_) text_->Clear();
    pending_.Clear();
    pendingTexture_ = 0;
    for (auto& [id, info] : textures_) BackendDestroyTexture(id);
    textures_.clear();
}

bool RenderDevice::RequireFrame(const char* call) {
    if (inFrame_) return true;
    if (!warnedOutsideFrame_) {
        Log::Errorf("RENDER: {} outside a frame; call BeginFrame first", call);
        warnedOutsideFrame_ = true;
    }
    return false;
}

void RenderDevice::BeginFrame(Color clear) {
    if (inFrame_) {
        Log::Error("RENDER: BeginFrame twice; call EndFrame to finish the frame first");
        // The open frame is finished in full, so it is still counted, presented and given its
        // screenshots before the new one starts.
        EndFrame();
    }
    inFrame_ = true;
    ++frameNumber_;
    stats_ = {};
    pending_.Clear();
    pendingTexture_ = 0;
    // Settled here for the whole frame. With only due pictures wanted, a screenshot requested
    // after this line cannot turn drawing on and stays queued for the next frame.
    drawn_ = !drawOnlyDue_ || keepLastFrame_ || !pendingScreenshots_.empty();
    viewport_ = {0, 0, width(), height()};
    if (!drawn_) return;
    BackendSetViewport(viewport_);
    BackendClear(viewport_, clear.to32());
}

void RenderDevice::SetViewport(const PixelRect& rect) {
    if (!RequireFrame("SetViewport")) return;
    Flush();
    // Keep the clip inside the output; an empty clip draws nothing.
    int x0 = std::clamp(rect.x, 0, width());
    int y0 = std::clamp(rect.y, 0, height());
    // The far edge comes from the unclamped x, so cutting the left side does not shift the right
    // one: x -10 with width 50 gives 0 to 40. A rectangle wholly outside collapses to width 0, and
    // a negative width counts as 0.
    int x1 = std::clamp(rect.x + std::max(rect.width, 0), 0, width());
    int y1 = std::clamp(rect.y + std::max(rect.height, 0), 0, height());
    viewport_ = {x0, y0, x1 - x0, y1 - y0};
    if (drawn_) BackendSetViewport(viewport_);
}

void RenderDevice::Clear(Color color) {
    if (!RequireFrame("Clear")) return;
    // Triangles queued earlier must land before the fill, or they would appear on top of it.
    Flush();
    if (drawn_) BackendClear(viewport_, color.to32());
}

void RenderDevice::DrawGeometry(std::span<const Vertex> vertices, std::span<const int> indices,
                                TextureId texture) {
    if (!RequireFrame("DrawGeometry")) return;
    if (indices.empty() || viewport_.width <= 0 || viewport_.height <= 0) return;
    const int count = static_cast<int>(vertices.size());
    bool valid = indices.size() % 3 == 0;
    // The unsigned cast tests both ends at once: -1 becomes a huge number and fails the same
    // comparison as an index that is too large.
    for (int index : indices) valid &= static_cast<unsigned>(index) < static_cast<unsigned>(count);
    if (!valid) {
        if (!warnedBadIndex_) {
            Log::Errorf(
                "RENDER: DrawGeometry dropped: {} indices for {} vertices (indices must come in "
                "threes and refer to the vertices of the same call)",
                indices.size(), vertices.size());
            warnedBadIndex_ = true;
        }
        return;
    }
    if (texture != 0 && textures_.find(texture) == textures_.end()) {
        if (!warnedBadTexture_) {
            Log::Errorf(
                "RENDER: DrawGeometry with unknown texture {} (destroyed, or from another "
                "device); drawing it untextured",
                texture);
            warnedBadTexture_ = true;
        }
        texture = 0;
    }
    // A batch has one texture, so a change sends out what is queued. Alternating textures A, B, A
    // therefore costs three draw calls, while A, A, B costs two.
    if (texture != pendingTexture_) {
        Flush();
        pendingTexture_ = texture;
    }
    // Indices count from the start of their own call, so they are shifted past the vertices
    // already queued: with 4 queued, 0, 1, 2 becomes 4, 5, 6.
    const int base = static_cast<int>(pending_.vertices.size());
    pending_.vertices.insert(pending_.vertices.end(), vertices.begin(), vertices.end());
    const std::size_t start = pending_.indices.size();
    pending_.indices.resize(start + indices.size());
    int* out = pending_.indices.data() + start;
    for (std::size_t i = 0; i < indices.size(); ++i) out[i] = base + indices[i];
}

// Counts the batch even when the frame is not drawn, so statistics do not depend on drawn_. The
// pending texture stays set, and later draws with it start a new batch.
void RenderDevice::Flush() {
    if (pending_.indices.empty()) return;
    stats_.drawCalls += 1;
    stats_.vertices += static_cast<int>(pending_.vertices.size());
    stats_.triangles += pending_.triangleCount();
    if (drawn_) BackendDraw(pending_.vertices, pending_.indices, pendingTexture_);
    pending_.Clear();
}

void RenderDevice::DrawText(std::string_view text, Vector2 topLeft, int pixelSize, Color color,
                            FontStyle style) {
    if (!RequireFrame("DrawText")) return;
    // Colour is not part of the lookup; it travels in the vertices, so one cached string can serve
    // several colours. The frame number marks the use for Evict.
    const TextCache::Entry* entry = text_->Get(text, pixelSize, style, frameNumber_);
    if (entry == nullptr) return;
    Color32 c = color.to32();
    float x0 = topLeft.x;
    float y0 = topLeft.y;
    float x1 = x0 + static_cast<float>(entry->width);
    float y1 = y0 + static_cast<float>(entry->height);
    const Vertex quad[4] = {{{x0, y0}, c, {0.0f, 0.0f}},
                            {{x1, y0}, c, {1.0f, 0.0f}},
                            {{x1, y1}, c, {1.0f, 1.0f}},
                            {{x0, y1}, c, {0.0f, 1.0f}}};
    static constexpr int kQuad[6] = {0, 1, 2, 0, 2, 3};
    DrawGeometry(quad, kQuad, entry->texture);
}

Vector2 RenderDevice::MeasureText(std::string_view text, int pixelSize, FontStyle style) {
    return text_->Measure(text, pixelSize, style);
}

void RenderDevice::EndFrame() {
    if (!RequireFrame("EndFrame")) return;
    Flush();
    // Read after the flush and before presenting, so the copy holds the whole frame. A failed read
    // empties the copy rather than leaving an older picture to pass for this one.
    if (keepLastFrame_ && !ReadBack(lastFrame_)) lastFrame_ = Image{};
    // A request made inside a frame that is not drawn waits for the next frame.
    if (drawn_ && !pendingScreenshots_.empty()) SaveDueScreenshots();
    BackendPresent();
    inFrame_ = false;
    lastStats_ = stats_;
    if (frameNumber_ % 60 == 0) text_->Evict(frameNumber_);
}

void RenderDevice::SaveDueScreenshots() {
    // Taking the list first uses up the requests whether or not saving succeeds; a failed one is
    // not retried.
    const std::vector<std::string> paths = std::move(pendingScreenshots_);
    pendingScreenshots_.clear();
    Image read;
    const Image* picture = &lastFrame_;
    // A kept copy of this frame is reused; otherwise one read-back serves all the paths.
    if (!keepLastFrame_ || !lastFrame_.valid()) picture = ReadBack(read) ? &read : nullptr;
    for (const std::string& path : paths) {
        if (picture != nullptr && WritePng(path, *picture)) {
            Log::Infof("RENDER: screenshot of frame {} saved to {} (frames read back: {})",
                       frameNumber_, path, readBacks_);
        } else if (screenshotError_.empty()) {
            // Only the first failure is kept until TakeScreenshotError collects it.
            screenshotError_ = "cannot save the screenshot " + path;
        }
    }
}

std::string RenderDevice::TakeScreenshotError() {
    std::string error = std::move(screenshotError_);
    // A moved-from string has unspecified contents, and SaveDueScreenshots relies on an empty one
    // to record the next failure.
    screenshotError_.clear();
    return error;
}

bool RenderDevice::ReadBack(Image& out) {
    ++readBacks_;
    if (BackendReadPixels(out)) return true;
    Log::Errorf("RENDER: cannot read the {} backend's pixels", name());
    return false;
}

void RenderDevice::SetKeepLastFrame(bool keep) {
    keepLastFrame_ = keep;
    if (!keep) lastFrame_ = Image{};
}

bool RenderDevice::ReadPixels(Image& out) {
    if (!inFrame_) {
        if (keepLastFrame_ && lastFrame_.valid()) {
            out = lastFrame_;
            return true;
        }
        Log::Error(keepLastFrame_
                       ? "RENDER: ReadPixels outside a frame before any frame was presented"
                       : "RENDER: ReadPixels outside a frame; call it before EndFrame, use "
                         "RequestScreenshot, or turn on SetKeepLastFrame");
        return false;
    }
    if (!drawn_) {
        Log::Error(
            "RENDER: ReadPixels in a frame that is not drawn; request the screenshot before the "
            "frame begins");
        return false;
    }
    // Brings queued triangles into the picture. It also splits the batch, so a read in mid-frame
    // can raise the draw call count.
    Flush();
    return ReadBack(out);
}

bool RenderDevice::SaveScreenshot(const std::string& path) {
    Image image;
    if (!ReadPixels(image)) return false;
    return WritePng(path, image);
}

TextureId RenderDevice::CreateTexture(int width, int height, const std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Errorf("RENDER: cannot create a {}x{} texture (sizes run from 1 to 16384)", width,
                    height);
        return 0;
    }
    // The id is used up even if the backend fails: when 7 fails, the next texture gets 8. Counting
    // starts at 1, which leaves 0 to mean no texture.
    TextureId id = nextTexture_++;
    if (!BackendCreateTexture(id, width, height, rgba)) {
        Log::Errorf("RENDER: the {} backend cannot create a {}x{} texture", name(), width, height);
        return 0;
    }
    textures_.emplace(id, TextureInfo{width, height});
    return id;
}

bool RenderDevice::UpdateTexture(TextureId texture, const std::uint8_t* rgba) {
    if (textures_.find(texture) == textures_.end() || rgba == nullptr) return false;
    // Triangles already queued must see the old pixels.
    if (texture == pendingTexture_) Flush();
    return BackendUpdateTexture(texture, rgba);
}

void RenderDevice::DestroyTexture(TextureId texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    // Queued triangles still need the texture, so they are drawn before it goes. Resetting to 0
    // keeps the destroyed id from staying behind as the pending texture.
    if (texture == pendingTexture_) {
        Flush();
        pendingTexture_ = 0;
    }
    BackendDestroyTexture(texture);
    textures_.erase(it);
}

// For an unknown texture, width and height are left untouched.
bool RenderDevice::TextureSize(TextureId texture, int& width, int& height) const {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

int RenderDevice::cachedTextCount() const {
    return text_->count();
}

}  // namespace tug
