#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color32.h"

namespace gm {

// Decodes the video stream of a local clip (MP4 and the other containers and codecs the system's media
// libraries know) into RGBA frames, one after another, with their times from the clip's start. Frames
// larger than kMaxSide on a side are scaled down to fit; clips beyond kMaxSourceSide are refused. The clip
// comes from a download, so anything damaged is an error text, never a crash. One thread at a time.
class VideoDecoder {
 public:
  static constexpr int kMaxSide = 1024;
  static constexpr int kMaxSourceSide = 8192;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  bool Open(const std::string& path, std::string& error);
  int width() const;  // of the frames handed out
  int height() const;
  // Seconds; from the container, else from the last frame's end.
  double duration() const;
  // The next frame, rows from the bottom up (as Texture2D keeps them). False at the end of the clip or on a
  // damaged frame (error() says which).
  bool Next(std::vector<Color32>& pixels, double& seconds);
  // Back to the first frame.
  bool Rewind();
  const std::string& error() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace gm
