/*
 * Plays a clip onto target_ as a small state machine driven by OnUpdate. Play or Prepare asks for
 * preparation, and a later frame runs FinishPrepare, which picks the source: a decoder for a local
 * clip, a still for a local .png, or drawn colour bars for a remote url. While playing, OnUpdate
 * moves time_ on, deals with the clip's end and calls DrawFrame. Stop raises generation_, which
 * lets OnUpdate notice that an event handler interfered.
 */
#include "platform/render/VideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/core/Console.h"
#include "platform/core/Time.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoDecoder.h"

namespace gm {

namespace {
bool IsRemote(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}
std::string LocalPath(const std::string& url) {
  return url.rfind("file://", 0) == 0 ? url.substr(7) : url;
}
// Only the tail of s is lowered, so suffix must be given in lower case; then A.PNG matches .png.
bool EndsWith(const std::string& s, const std::string& suffix) {
  if (s.size() < suffix.size()) return false;
  std::string tail = s.substr(s.size() - suffix.size());
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == suffix;
}
}  // namespace

VideoPlayer::VideoPlayer() = default;
VideoPlayer::~VideoPlayer() = default;

// Setting the same url again does not disturb playback. A new one leaves the player Idle with any
// waiting Play cancelled, so Play has to be called again.
void VideoPlayer::SetUrl(std::string url) {
  if (url == url_) return;
  url_ = std::move(url);
  Stop();
  state_ = State::Idle;
  still_.reset();
  decoder_.reset();
  clipFrame_.reset();
}

void VideoPlayer::Fail(const std::string& why) {
  state_ = State::Failed;
  decoder_.reset();
  Console::Warning("VideoPlayer: " + why);
  errorReceived.Raise(this, why);
}

void VideoPlayer::OnEnable() {
  // Play-on-awake applies to the first enable only; enabling again later does not restart the
  // clip.
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake_) Play();
  }
}

// Does nothing while preparing or when already prepared, but a failed clip may be tried again. The
// frame number makes FinishPrepare wait for a later frame, so a caller can still attach handlers
// after this call.
void VideoPlayer::Prepare() {
  if (state_ != State::Idle && state_ != State::Failed) return;
  state_ = State::Preparing;
  prepareFrame_ = Time::frameCount();
}

void VideoPlayer::FinishPrepare() {
  if (url_.empty()) return Fail("no url");
  if (!IsRemote(url_)) {
    std::string path = LocalPath(url_);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return Fail("cannot open " + url_);
    if (EndsWith(path, ".png")) {
      still_ = Texture2D::FromPNGFile(path);
      if (!still_) return Fail("cannot read the picture " + url_);
    } else {
      auto decoder = std::make_unique<VideoDecoder>();
      std::string why;
      if (!decoder->Open(path, why)) return Fail(why);
      decoder_ = std::move(decoder);
      // One texture serves the whole clip: the decoder's frames all have this size, as SetPixels32
      // demands.
      clipFrame_ = std::make_shared<Texture2D>(decoder_->width(), decoder_->height());
    }
  }
  length_ = decoder_ ? decoder_->duration() : placeholderLength_;
  if (decoder_) RewindDecoder();
  time_ = 0;
  frame_ = -1;
  state_ = State::Prepared;
  prepareCompleted.Raise(this);
  // Tested after the event, so a handler that calls Stop or changes the url also cancels the
  // waiting start.
  if (playAfterPrepare_) {
    playAfterPrepare_ = false;
    state_ = State::Playing;
    started.Raise(this);
    DrawFrame();
  }
}

void VideoPlayer::Play() {
  if (state_ == State::Playing) return;
  if (state_ == State::Prepared || state_ == State::Paused) {
    state_ = State::Playing;
    started.Raise(this);
    DrawFrame();
    return;
  }
  // Reached when Idle, Failed or Preparing. In the last case Prepare returns at once and only the
  // flag matters.
  playAfterPrepare_ = true;
  Prepare();
}

void VideoPlayer::Pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

// Preparation under way is not aborted: it still finishes, but ends in Prepared without playing.
void VideoPlayer::Stop() {
  ++generation_;
  if (decoder_) RewindDecoder();
  if (state_ == State::Playing || state_ == State::Paused) state_ = State::Prepared;
  playAfterPrepare_ = false;
  time_ = 0;
  frame_ = -1;
}

void VideoPlayer::SetTime(double t) {
  time_ = std::clamp(t, 0.0, length_);
  // Decoding goes forward only: from the first frame to the new time.
  if (decoder_) RewindDecoder();
}

void VideoPlayer::RewindDecoder() {
  decoder_->Rewind();
  haveAhead_ = shownAny_ = false;
  // -2 matches no frame number, not even the -1 that stands for no frame yet, so the next draw is
  // not skipped.
  drawnFrame_ = -2;
  frame_ = -1;
}

void VideoPlayer::OnUpdate() {
  if (state_ == State::Preparing && Time::frameCount() > prepareFrame_) FinishPrepare();
  if (state_ != State::Playing) return;
  time_ += Time::deltaTime();
  if (time_ >= length_) {
    // The state alone would not tell: a handler that calls Stop and then Play leaves it Playing,
    // but generation_ has grown.
    const uint64_t generation = generation_;
    loopPointReached.Raise(this);
    // A handler that stopped, restarted or changed the clip has the last word.
    if (state_ != State::Playing || generation != generation_) return;
    if (looping_) {
      // Keeps the overshoot, so loops do not drift: in a 10 s clip 10.25 becomes 0.25. A length of
      // 0 would make fmod return NaN.
      time_ = length_ > 0 ? std::fmod(time_, length_) : 0;
      if (decoder_) RewindDecoder();
    } else {
      time_ = length_;
      state_ = State::Prepared;
      return;
    }
  }
  DrawFrame();
}

// With frames at 0, 0.04, 0.08 and 0.12 s and time_ at 0.09, three are taken, the one at 0.08 is
// drawn, and the fourth waits in ahead_ for a later call.
void VideoPlayer::DrawDecoded() {
  // Every frame due by now, in order; the last of them is shown.
  bool changed = false;
  for (;;) {
    if (!haveAhead_) {
      if (!decoder_->Next(ahead_, aheadTime_)) break;
      haveAhead_ = true;
    }
    // The first frame is shown whatever its time, so the target is not left empty. The small
    // margin absorbs rounding in the summed time.
    if (shownAny_ && aheadTime_ > time_ + 1e-6) break;
    // Swapping hands the old buffer back to the decoder for reuse and copies no pixels.
    current_.swap(ahead_);
    haveAhead_ = false;
    shownAny_ = changed = true;
    ++frame_;
    ++decodedFrames_;
  }
  if (!decoder_->error().empty() && !shownAny_) return Fail(decoder_->error());
  if (!changed || !target_) return;
  clipFrame_->SetPixels32(current_);
  clipFrame_->Apply();
  Renderer::Get().Blit(clipFrame_, target_);
}

void VideoPlayer::DrawFrame() {
  if (decoder_) return DrawDecoded();
  frame_ = static_cast<int64_t>(std::floor(time_ * kFrameRate));
  // Updates can come faster than kFrameRate, so a frame number already drawn is not drawn again.
  if (!target_ || frame_ == drawnFrame_) return;
  drawnFrame_ = frame_;
  if (still_) {
    Renderer::Get().Blit(still_, target_);
    return;
  }
  // The stand-in picture: colour bars sliding along, and a bar that shows how far the clip has played.
  constexpr int kW = 64, kH = 64;
  if (!picture_) picture_ = std::make_shared<Texture2D>(kW, kH);
  static const Color bars[6] = {{0.9f, 0.2f, 0.2f}, {0.95f, 0.7f, 0.1f}, {0.2f, 0.8f, 0.3f},
                                {0.1f, 0.6f, 0.9f}, {0.4f, 0.3f, 0.9f},  {0.9f, 0.3f, 0.7f}};
  int shift = static_cast<int>(frame_ % kW);
  float progress = length_ > 0 ? static_cast<float>(time_ / length_) : 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The index stays within 0 to 5: column 11 gives 66 / 64 = 1 and column 63 gives 378 / 64 =
      // 5. shift grows by one per frame, which slides the bars left.
      Color c = bars[((x + shift) % kW) * 6 / kW];
      // Rows run from the bottom, so this is a strip along the lower edge; at half the length
      // columns 0 to 31 are white.
      if (y < 4) c = x < progress * kW ? Color::White() : Color(0.1f, 0.1f, 0.1f);
      picture_->SetPixel(x, y, c);
    }
  picture_->Apply();
  Renderer::Get().Blit(picture_, target_);
}

}  // namespace gm
