#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Color32.h"

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace gm {

class RenderTexture;
class Texture2D;
class VideoDecoder;

// Plays a clip by URL into a render texture. A local clip (MP4 and what else the system's media libraries
// decode) plays its frames at their times, its length from the clip; a local PNG shows as a still picture
// for placeholderLength seconds. A stream URL is not fetched here (the kit downloads media first): it plays
// a moving test picture for placeholderLength seconds, with the same events. A local file that does not
// exist or cannot be decoded is an error (errorReceived). No sound is played.
class VideoPlayer : public Component {
 public:
  const std::string& url() const { return url_; }
  void SetUrl(std::string url);
  const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
  void SetTargetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }
  bool isLooping() const { return looping_; }
  void SetLooping(bool loop) { looping_ = loop; }
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool p) { playOnAwake_ = p; }

  // Preparing completes in a later frame (prepareCompleted), or fails (errorReceived).
  void Prepare();
  void Play();  // prepares first when needed
  void Pause();
  void Stop();
  bool isPrepared() const {
    return state_ == State::Prepared || state_ == State::Playing || state_ == State::Paused;
  }
  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  double time() const { return time_; }
  void SetTime(double t);
  double length() const { return length_; }
  int64_t frame() const { return frame_; }
  static constexpr double kFrameRate = 15;

  double placeholderLength() const { return placeholderLength_; }
  void SetPlaceholderLength(double seconds) { placeholderLength_ = seconds > 0.1 ? seconds : 0.1; }

  Event<VideoPlayer*> prepareCompleted;
  Event<VideoPlayer*> started;
  Event<VideoPlayer*> loopPointReached;
  Event<VideoPlayer*, const std::string&> errorReceived;

  VideoPlayer();
  ~VideoPlayer() override;
  // Frames of the clip drawn so far (decoded clips).
  int64_t decodedFrames() const { return decodedFrames_; }

 protected:
  void OnEnable() override;
  void OnUpdate() override;

 private:
  enum class State { Idle, Preparing, Prepared, Playing, Paused, Failed };
  void FinishPrepare();
  void DrawFrame();
  void DrawDecoded();
  void RewindDecoder();
  void Fail(const std::string& why);

  std::string url_;
  std::shared_ptr<RenderTexture> target_;
  std::shared_ptr<Texture2D> still_, picture_, clipFrame_;
  std::unique_ptr<VideoDecoder> decoder_;
  std::vector<Color32> current_, ahead_;
  double aheadTime_ = 0;
  bool haveAhead_ = false, shownAny_ = false;
  int64_t decodedFrames_ = 0;
  bool looping_ = false, playOnAwake_ = false, awoken_ = false, playAfterPrepare_ = false;
  State state_ = State::Idle;
  int64_t prepareFrame_ = 0;
  double time_ = 0, length_ = 0, placeholderLength_ = 5;
  int64_t frame_ = -1, drawnFrame_ = -2;
  uint64_t generation_ = 0;  // counts stops, so the end of a clip knows a handler restarted it
};

}  // namespace gm
