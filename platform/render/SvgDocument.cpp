/*
 * Loads SVG pictures with librsvg and draws them through Cairo into textures of a requested pixel
 * size. Files and text both end in Adopt, which turns a parsed handle into a document or logs the
 * error and gives null. Render then draws the document at one size, converts the pixels to the
 * engine's layout and keeps the texture for the next request of that size. Shared adds a cache of
 * documents by path for the whole process.
 */
#include "platform/render/SvgDocument.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <mutex>
#include <vector>

#include "platform/core/Console.h"
#include "platform/render/Texture2D.h"

namespace gm {

namespace {
// Longest side Render accepts; at 4096 x 4096 the Cairo surface alone takes 64 MiB.
constexpr int kMaxSide = 4096;
// A few sizes per picture are enough (a button pressed, a panel at two layouts); beyond that the oldest
// size goes.
constexpr size_t kMaxRenders = 16;
}  // namespace

SvgDocument::~SvgDocument() {
  // The document owns the reference that Adopt took over from the loader.
  if (handle_) g_object_unref(static_cast<RsvgHandle*>(handle_));
}

std::shared_ptr<SvgDocument> SvgDocument::FromFile(const std::string& path) {
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_file(path.c_str(), &error);
  return Adopt(h, error, path);
}

std::shared_ptr<SvgDocument> SvgDocument::FromText(const std::string& svg, const std::string& name) {
  GError* error = nullptr;
  RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
  return Adopt(h, error, name);
}

std::shared_ptr<SvgDocument> SvgDocument::Shared(const std::string& path) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<SvgDocument>> cache;
  // The lock is held through the load as well, so two threads asking for the same path parse it
  // once.
  std::lock_guard lock(mutex);
  auto it = cache.find(path);
  if (it != cache.end()) return it->second;
  auto doc = FromFile(path);
  // A failed load is stored too: later calls for that path return null without reading the file
  // again.
  cache[path] = doc;
  return doc;
}

// Takes ownership of both pointers: the error is freed here on either path, and the handle passes
// to the new document.
std::shared_ptr<SvgDocument> SvgDocument::Adopt(void* handlePtr, void* errorPtr, const std::string& name) {
  auto* handle = static_cast<RsvgHandle*>(handlePtr);
  auto* error = static_cast<GError*>(errorPtr);
  if (!handle) {
    Console::Error("SVG " + name + ": " + (error && error->message ? error->message : "cannot be read"));
    if (error) g_error_free(error);
    return nullptr;
  }
  if (error) g_error_free(error);
  std::shared_ptr<SvgDocument> doc(new SvgDocument());
  doc->handle_ = handle;
  doc->name_ = name;
  double w = 0, h = 0;
  // False when the size cannot be told in pixels, as with percentages.
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) {
    doc->size_ = Vector2(static_cast<float>(w), static_cast<float>(h));
  } else {
    // Sizes in percent: the view box tells the shape.
    gboolean hasW = false, hasH = false, hasBox = false;
    RsvgLength lw, lh;
    RsvgRectangle box;
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    // The box holds values only when hasBox is set; without one, size_ keeps its initial value.
    if (hasBox) doc->size_ = Vector2(static_cast<float>(box.width), static_cast<float>(box.height));
  }
  return doc;
}

std::shared_ptr<Texture2D> SvgDocument::Render(int width, int height) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !handle_) return nullptr;
  auto key = std::make_pair(width, height);
  // Callers asking for the same size share one texture object, so a change made to it shows for
  // all of them.
  if (auto it = renders_.find(key); it != renders_.end()) return it->second;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    Console::Error("SVG " + name_ + ": no image of " + std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError* error = nullptr;
  // librsvg scales the document into the viewport, so the size asked for need not be the natural
  // one.
  bool ok = rsvg_handle_render_document(static_cast<RsvgHandle*>(handle_), cr, &viewport, &error);
  cairo_destroy(cr);
  if (!ok) {
    Console::Error("SVG " + name_ + ": " + (error && error->message ? error->message : "cannot be drawn"));
    if (error) g_error_free(error);
    cairo_surface_destroy(surface);
    // Failures are not kept, so the next request for this size tries again.
    return nullptr;
  }
  // Cairo requires a flush before the pixel memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // Rows are stepped by the stride in bytes, which Cairo may make longer than width * 4.
  int stride = cairo_image_surface_get_stride(surface);
  // Cairo's pixels are premultiplied native-endian ARGB words, top row first; images here are straight
  // RGBA, bottom row first.
  std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    // Flips the rows: y = 0, the top one, lands in row height - 1.
    Color32* out = &pixels[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width)];
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Alpha 0 would divide by zero, and at 255 the straight and premultiplied values are equal.
      if (a > 0 && a < 255) {
        // Adding a / 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      out[x] = Color32{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                       static_cast<uint8_t>(a)};
    }
  }
  // The row pointers lead into the surface's own memory, so it is released only after the last
  // pixel is copied.
  cairo_surface_destroy(surface);
  auto texture = std::make_shared<Texture2D>(width, height);
  texture->SetPixels32(std::move(pixels));
  texture->Apply();
  if (renders_.size() >= kMaxRenders) renders_.erase(renders_.begin());
  renders_[key] = texture;
  return texture;
}

}  // namespace gm
