/*
 * Converts between JPEG bytes and RGBA pixels through libjpeg, with a packed RGB buffer in
 * between. Decode checks the marker, reads the header, checks the size and only then allocates and
 * reads rows; Encode packs the rows first and then compresses them. Both flip the image, since
 * JPEG rows run from the top and the pixels here from the bottom. A fatal libjpeg error jumps back
 * into the helper that was running, which returns false, and its caller cleans up and logs the
 * message.
 */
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

// At this limit the RGB buffer alone takes 16384 * 16384 * 3 = 805,306,368 bytes.
constexpr unsigned kMaxSide = 16384;

// libjpeg reports fatal errors through error_exit; it must not return, so it jumps back to the caller.
struct ErrorManager {
  // Must stay the first member: OnError casts libjpeg's pointer to it back to the whole
  // ErrorManager.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  // The text was formatted into the manager first, so it outlives the libjpeg object and can be
  // logged after cleanup.
  std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr, int) {}  // corrupt-data warnings: the decode goes on, as viewers do

// Call after jpeg_std_error, which fills in the default handlers and would overwrite these.
void Install(jpeg_error_mgr& base, ErrorManager& error) {
  base.error_exit = OnError;
  base.emit_message = OnMessage;
  error.message[0] = '\0';
}

// The functions that set a jump point hold only plain C locals, so nothing can be clobbered by the jump;
// the C++ work (buffers, conversion) is in their callers.
bool ReadHeader(jpeg_decompress_struct* info, ErrorManager* error, const uint8_t* data, size_t size) {
  // setjmp returns 0 when the point is set and 1 when OnError jumps back here.
  if (setjmp(error->jump)) return false;
  // The bytes are not copied, so data must stay alive until ReadRows is done.
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_read_header(info, TRUE);
  // Belongs between jpeg_read_header, which picks a default, and jpeg_start_decompress, which acts
  // on it. Grey files are widened to three channels too, as the stride in ReadRows expects.
  info->out_color_space = JCS_RGB;
  return true;
}

bool ReadRows(jpeg_decompress_struct* info, ErrorManager* error, uint8_t* rgb) {
  // ReadHeader's jump point died when it returned, so a new one is needed here.
  if (setjmp(error->jump)) return false;
  jpeg_start_decompress(info);
  const size_t stride = size_t(info->output_width) * 3;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = rgb + size_t(info->output_scanline) * stride;  // top row first, as the file has it
    // Advances output_scanline, which ends the loop.
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool WriteRows(jpeg_compress_struct* info, ErrorManager* error, const uint8_t* rgb, int width, int height,
               int quality, unsigned char** buffer, unsigned long* length) {
  if (setjmp(error->jump)) return false;
  jpeg_mem_dest(info, buffer, length);
  info->image_width = static_cast<JDIMENSION>(width);
  info->image_height = static_cast<JDIMENSION>(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  // Needs in_color_space already set, and resets the quality, so jpeg_set_quality has to follow.
  // libjpeg itself limits quality to 1 to 100.
  jpeg_set_defaults(info);
  jpeg_set_quality(info, quality, TRUE);
  jpeg_start_compress(info, TRUE);
  const size_t stride = size_t(width) * 3;
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = const_cast<uint8_t*>(rgb) + size_t(info->next_scanline) * stride;
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
  return true;
}

}  // namespace

bool JpegCodec::LooksLikeJpeg(const uint8_t* data, size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool JpegCodec::Decode(const uint8_t* data, size_t size, int& width, int& height,
                       std::vector<Color32>& pixels) {
  if (!LooksLikeJpeg(data, size)) return false;
  jpeg_decompress_struct info;
  ErrorManager error;
  info.err = jpeg_std_error(&error.base);
  Install(error.base, error);
  jpeg_create_decompress(&info);
  if (!ReadHeader(&info, &error, data, size)) {
    jpeg_destroy_decompress(&info);
    Console::Warning(std::string("JpegCodec::Decode: ") + error.message);
    return false;
  }
  // Checked before allocating, because the header can claim a size unrelated to the length of the
  // data.
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > kMaxSide ||
      info.image_height > kMaxSide) {
    jpeg_destroy_decompress(&info);
    Console::Warning("JpegCodec::Decode: unsupported image size");
    return false;
  }
  const size_t w = info.image_width, h = info.image_height;
  std::vector<uint8_t> rgb(w * h * 3);
  if (!ReadRows(&info, &error, rgb.data()) || info.output_width != w || info.output_height != h) {
    jpeg_destroy_decompress(&info);
    Console::Warning(std::string("JpegCodec::Decode: ") + error.message);
    return false;
  }
  jpeg_destroy_decompress(&info);
  std::vector<Color32> out(w * h);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* src = rgb.data() + y * w * 3;
    // With h = 3, file row 0 goes to row 2 and row 2 to row 0.
    Color32* dst = out.data() + (h - 1 - y) * w;  // bottom row first
    for (size_t x = 0; x < w; ++x) dst[x] = Color32{src[x * 3], src[x * 3 + 1], src[x * 3 + 2], 255};
  }
  // The outputs are written only now, so every failure above leaves them as they were.
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  pixels = std::move(out);
  return true;
}

std::vector<uint8_t> JpegCodec::Encode(int width, int height, const std::vector<Color32>& pixels,
                                       int quality) {
  // The pixel count must match the size exactly, or the row arithmetic below would read outside
  // the vector.
  if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * size_t(height)) return {};
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (int y = 0; y < height; ++y) {
    const Color32* src = pixels.data() + size_t(height - 1 - y) * size_t(width);  // top row first
    uint8_t* dst = rgb.data() + size_t(y) * size_t(width) * 3;
    for (int x = 0; x < width; ++x) {
      dst[size_t(x) * 3] = src[x].r;
      dst[size_t(x) * 3 + 1] = src[x].g;
      dst[size_t(x) * 3 + 2] = src[x].b;
    }
  }
  // Null makes libjpeg allocate the output itself; that memory comes from malloc, so after the
  // copy it goes back through free.
  unsigned char* buffer = nullptr;
  unsigned long length = 0;
  jpeg_compress_struct info;
  ErrorManager error;
  info.err = jpeg_std_error(&error.base);
  Install(error.base, error);
  jpeg_create_compress(&info);
  bool ok = WriteRows(&info, &error, rgb.data(), width, height, quality, &buffer, &length);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> out;
  if (ok) out.assign(buffer, buffer + length);
  std::free(buffer);
  if (!ok) Console::Error(std::string("JpegCodec::Encode: ") + error.message);
  return out;
}

}  // namespace gm
