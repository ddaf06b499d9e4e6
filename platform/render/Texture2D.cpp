/*
 * Holds an RGBA8 picture in CPU memory and moves it to and from PNG and JPEG bytes, files and
 * render targets. SetPixel, SetPixels32, Fill and ReadPixels change only pixels_, so a caller ends
 * a batch of edits with Apply, while Resize and LoadImage raise version_ themselves. Rows are
 * stored bottom first and PNG wants them top first, so each PNG path here flips them on the way.
 * SaveToPNG builds on EncodeToPNG, FromPNGFile on LoadImage, and JPEG data goes through JpegCodec.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include <png.h>

#include "platform/core/Console.h"
#include "platform/render/JpegCodec.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace gm {

namespace {
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

Color32 Color32::From(const Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Sides are at least 1, so there is a pixel to clamp to in GetPixel32. The size of pixels_ is
// taken from the members, already raised to 1, not from the arguments.
Texture2D::Texture2D(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), pixels_(size_t(width_) * height_) {}

Color Texture2D::GetPixel(int x, int y) const {
  return GetPixel32(x, y).ToColor();
}

// Reads outside the image return the nearest edge pixel: on a 4x4 image (-1, 9) becomes (0, 3),
// index 3 * 4 + 0 = 12.
Color32 Texture2D::GetPixel32(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return pixels_[size_t(y) * width_ + x];
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  SetPixel32(x, y, Color32::From(c));
}

// Unlike reads, writes outside the image are dropped, so drawing past an edge does not smear onto
// it.
void Texture2D::SetPixel32(int x, int y, Color32 c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * width_ + x] = c;
}

// The count must match exactly, since the other methods index pixels_ by width_ and height_
// without checking its size. On a mismatch the old pixels stay.
void Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != pixels_.size()) {
    Console::Error("Texture2D::SetPixels32: wrong pixel count, ignored");
    return;
  }
  pixels_ = std::move(pixels);
}

void Texture2D::Fill(const Color& c) {
  std::fill(pixels_.begin(), pixels_.end(), Color32::From(c));
}

// The old picture is not scaled or kept: assign overwrites every pixel with a default Color32.
void Texture2D::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  pixels_.assign(size_t(width_) * height_, Color32{});
  ++version_;
}

bool Texture2D::ReadPixels(int x, int y, int width, int height, int destX, int destY) {
  // Clip the block to this image.
  if (destX < 0) {
    // destX is negative here, so this moves the source start right and shrinks the block by the
    // same amount: destX -3, x 5, width 10 become destX 0, x 8, width 7.
    x -= destX;
    width += destX;
    destX = 0;
  }
  if (destY < 0) {
    y -= destY;
    height += destY;
    destY = 0;
  }
  // A destination beyond the right or top edge makes these zero or negative, which the next test
  // turns into false.
  width = std::min(width, width_ - destX);
  height = std::min(height, height_ - destY);
  if (width <= 0 || height <= 0) return false;
  // The pixels land in a separate block first, so a failed read leaves the image as it was.
  std::vector<Color32> block(size_t(width) * height);
  if (!Renderer::Get().ReadPixels(RenderTexture::active.get(), x, y, width, height, block.data()))
    return false;
  // Copied row by row because the block's rows are width pixels long and the image's are width_.
  for (int row = 0; row < height; ++row)
    std::memcpy(&pixels_[size_t(destY + row) * width_ + destX], &block[size_t(row) * width],
                size_t(width) * sizeof(Color32));
  return true;
}

namespace {

// libpng reports errors by long jump; the state it may leave behind lives in this plain struct, so no
// C++ object with a destructor is skipped by the jump.
struct PngSink {
  std::vector<uint8_t>* out;
  const char* error = nullptr;
};

void PngWrite(png_structp png, png_bytep data, size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

// Nothing to flush in memory, but the function must exist: given a null one, libpng falls back on
// its stdio flush, which takes the io pointer for a FILE.
void PngFlush(png_structp) {}

// libpng does not allow an error handler to return, so this keeps the message and jumps back to
// the setjmp in EncodeRows.
void PngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Rows go out top row first (PNG's order) from the bottom-up pixels, in one pass into a growing buffer.
bool EncodeRows(png_structp png, png_infop info, const Color32* pixels, int width, int height) {
  // The jump lands here a second time with a non-zero value. This frame must still be live then,
  // which is why all the calls that write the picture sit in this one function.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Speed over size: the fastest deflate level, with the one cheap filter that still helps on pictures.
  png_set_compression_level(png, Texture2D::PngCompressionLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  for (int row = height - 1; row >= 0; --row)
    png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(row) * width));
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  std::vector<uint8_t> out;
  // Deflate at the fastest level keeps most of the raw size: reserving that up front saves regrowing.
  out.reserve(pixels_.size() * sizeof(Color32) / 2 + 1024);
  PngSink sink{&out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info) {
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    ok = EncodeRows(png, info, pixels_.data(), width_, height_);
  }
  // Runs after success and after a jump alike, as EncodeRows frees nothing itself. Null is passed
  // for whatever was not created.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) {
    Console::Error(std::string("Texture2D::EncodeToPNG: ") + (sink.error ? sink.error : "out of memory"));
    return {};
  }
  return out;
}

std::vector<uint8_t> Texture2D::EncodeToPNGStraightforward() const {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width_);
  image.height = static_cast<png_uint_32>(height_);
  image.format = PNG_FORMAT_RGBA;
  // A negative stride tells libpng that the buffer starts with the bottom row; a width of 64 gives
  // -256 bytes.
  const png_int_32 stride = -static_cast<png_int_32>(width_ * 4);
  png_alloc_size_t size = 0;
  // With a null buffer this call only works out the size; the second one writes, and sets size to
  // the bytes really used.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels_.data(), stride, nullptr)) return {};
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), stride, nullptr)) return {};
  out.resize(size);
  return out;
}

bool Texture2D::SaveToPNG(const std::string& path) const {
  std::vector<uint8_t> bytes = EncodeToPNG();
  // The file is opened, and so truncated, only after encoding succeeded, so a failed encode leaves
  // an existing file alone.
  if (bytes.empty()) return false;
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) {
    Console::Error("Texture2D::SaveToPNG: cannot write " + path);
    return false;
  }
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& png) {
  return LoadImage(png.data(), png.size());
}

// JPEG is recognised by its content and everything else is tried as PNG. Both branches decode into
// a local vector and touch the members only after success, which keeps the old image on failure.
bool Texture2D::LoadImage(const uint8_t* data, size_t size) {
  if (JpegCodec::LooksLikeJpeg(data, size)) {
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    if (!JpegCodec::Decode(data, size, w, h, pixels)) return false;
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    Apply();
    return true;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!data || size == 0 || !png_image_begin_read_from_memory(&image, data, size)) {
    Console::Warning("Texture2D::LoadImage: not a readable PNG");
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // At the limit the pixels take 16384 * 16384 * 4 bytes, 1 GiB. Leaving between begin and finish
  // needs png_image_free, since the begin call allocated reading state.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    Console::Warning("Texture2D::LoadImage: unsupported image size");
    return false;
  }
  std::vector<Color32> pixels(size_t(image.width) * image.height);
  const png_int_32 stride = -static_cast<png_int_32>(image.width * 4);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
    Console::Warning(std::string("Texture2D::LoadImage: ") + image.message);
    png_image_free(&image);
    return false;
  }
  width_ = static_cast<int>(image.width);
  height_ = static_cast<int>(image.height);
  pixels_ = std::move(pixels);
  ++version_;
  return true;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
  return JpegCodec::Encode(width_, height_, pixels_, quality);
}

std::shared_ptr<Texture2D> Texture2D::FromPNGFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return nullptr;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  auto t = std::make_shared<Texture2D>(1, 1);
  if (!t->LoadImage(bytes)) return nullptr;
  return t;
}

// Built on the first call and then shared by all callers, so a change made to it through the
// pointer shows everywhere.
const std::shared_ptr<Texture2D>& Texture2D::white() {
  static const std::shared_ptr<Texture2D> w = [] {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->Fill(Color::White());
    return t;
  }();
  return w;
}

}  // namespace gm
