#include "platform/render/JpegCodec.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <csetjmp>
#include <cstdlib>
#include <string>

#include "platform/core/Console.h"

namespace gm {

namespace {

constexpr unsigned kMaxSide = 16384;

// libjpeg reports fatal errors through error_exit; it must not return, so it jumps back to the caller.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // corrupt-data warnings: the decode goes on, as viewers do

}  // namespace

bool JpegCodec::LooksLikeJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool JpegCodec::Decode(const uint8_t* data, size_t size, int& width, int& height,
                       std::vector<Color32>& pixels) {
  if (!LooksLikeJpeg(data, size)) return false;
  // Everything with a destructor lives outside the jump's reach.
  std::vector<uint8_t> rgb;
  std::vector<Color32> out;
  jpeg_decompress_struct info;
  ErrorManager error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnError;
  error.base.emit_message = OnMessage;
  error.message[0] = '\0';
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    Console::Warning(std::string("JpegCodec::Decode: ") + error.message);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
      info.image_height > kMaxSide) {
    jpeg_destroy_decompress(&info);
    Console::Warning("JpegCodec::Decode: unsupported image size");
    return false;
  }
  jpeg_start_decompress(&info);
  const size_t w = info.output_width, h = info.output_height;
  rgb.resize(w * 3);
  out.resize(w * h);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data();
    const size_t y = info.output_scanline;  // top row first in the file
    jpeg_read_scanlines(&info, &row, 1);
    Color32* dst = out.data() + (h - 1 - y) * w;
    for (size_t x = 0; x < w; ++x) dst[x] = Color32{rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2], 255};
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  pixels = std::move(out);
  return true;
}

std::vector<uint8_t> JpegCodec::Encode(int width, int height, const std::vector<Color32>& pixels, int quality) {
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return {};
  std::vector<uint8_t> rgb(size_t(width) * 3);
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_compress_struct info;
  ErrorManager error;
  info.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnError;
  error.base.emit_message = OnMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    Console::Error(std::string("JpegCodec::Encode: ") + error.message);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &length);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const Color32* src = pixels.data() + size_t(height - 1 - static_cast<int>(info.next_scanline)) * width;
    for (int x = 0; x < width; ++x) {
      rgb[size_t(x) * 3] = src[x].r;
      rgb[size_t(x) * 3 + 1] = src[x].g;
      rgb[size_t(x) * 3 + 2] = src[x].b;
    }
    JSAMPROW row = rgb.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out(buffer, buffer + length);
  std::free(buffer);
  return out;
}

}  // namespace gm
