/*
 * Turns a clip into scaled RGBA frames: libavformat reads packets, libavcodec decodes them and
 * libswscale converts size and pixel format. Open must succeed first; then each Next call hands
 * out one frame and its time, feeding packets only when the codec asks for more. Everything about
 * the open clip lives in State, so replacing that object releases it all. Once the ended flag is
 * set Next returns false until Rewind or another Open.
 */
#include "platform/render/VideoDecoder.h"

static_assert(sizeof(gm::Color32) == 4, "decoded rows are copied as RGBA bytes");

#include <algorithm>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace gm {

namespace {
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}
}  // namespace

// Owns the library objects of one clip. A null codec means that no clip is open, which is what
// Next and Rewind test.
struct VideoDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int stream = -1;
  int outWidth = 0, outHeight = 0;
  // timeBase is the length of one timestamp tick in seconds; startSeconds is where the stream's
  // own clock begins.
  double timeBase = 0, startSeconds = 0, duration = 0;
  // flushing is set once input has run out and the codec is being drained, ended once no more
  // frames will come.
  bool flushing = false, ended = false;
  std::vector<uint8_t> rgba;
  std::string error;

  // These calls all accept null, so a State that Open left half built can be destroyed too.
  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  // Time from the clip's start: with a tick of 1/90000 s and a start of 0.5 s, pts 180000 gives
  // 2.0 - 0.5 = 1.5. A missing pts and times before the start give 0.
  double Seconds(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return 0;
    return std::max(0.0, static_cast<double>(pts) * timeBase - startSeconds);
  }

  // The length from the packets' times, for containers that do not state it.
  double ScanDuration() {
    // Packets come in decoding order, which can differ from display order, so the latest end is
    // kept and not the last one read. A packet at 4.0 s lasting 0.04 s gives 4.04.
    double end = 0;
    AVPacket* p = av_packet_alloc();
    while (av_read_frame(format, p) >= 0) {
      if (p->stream_index == stream && p->pts != AV_NOPTS_VALUE)
        end = std::max(end, Seconds(p->pts) + std::max<int64_t>(p->duration, 0) * timeBase);
      av_packet_unref(p);
    }
    av_packet_free(&p);
    // The scan has read to the end of the file; without going back, Next would find no packets.
    av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
    return end;
  }
};

// The log level belongs to the whole process, so it is set once however many decoders exist.
// state_ is never null, which lets the accessors work before Open.
VideoDecoder::VideoDecoder() : state_(std::make_unique<State>()) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // failures are reported as error texts
}
// Defined here because unique_ptr needs the complete State to delete it, and the header only
// declares it.
VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::width() const {
  return state_->outWidth;
}
int VideoDecoder::height() const {
  return state_->outHeight;
}
double VideoDecoder::duration() const {
  return state_->duration;
}
const std::string& VideoDecoder::error() const {
  return state_->error;
}

bool VideoDecoder::Open(const std::string& path, std::string& error) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  // Replacing state_ frees whatever was opened so far and destroys the object s refers to, so
  // callers must return at once.
  auto fail = [&](std::string why) {
    error = std::move(why);
    s.error = error;
    state_ = std::make_unique<State>();
    return false;
  };
  if (int rc = avformat_open_input(&s.format, path.c_str(), nullptr, nullptr); rc < 0)
    return fail("cannot open " + path + ": " + AvError(rc));
  if (int rc = avformat_find_stream_info(s.format, nullptr); rc < 0)
    return fail("cannot read " + path + ": " + AvError(rc));
  const AVCodec* decoder = nullptr;
  s.stream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
  if (s.stream < 0 || !decoder) return fail(path + " has no video stream this system can decode");
  AVStream* stream = s.format->streams[s.stream];
  const AVCodecParameters* par = stream->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kMaxSourceSide || par->height > kMaxSourceSide)
    return fail(path + ": unsupported picture size " + std::to_string(par->width) + "x" +
                std::to_string(par->height));
  s.codec = avcodec_alloc_context3(decoder);
  if (!s.codec || avcodec_parameters_to_context(s.codec, par) < 0) return fail("cannot set up the decoder");
  s.codec->thread_count = 1;
  if (int rc = avcodec_open2(s.codec, decoder, nullptr); rc < 0)
    return fail("cannot start the decoder: " + AvError(rc));
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.frame || !s.packet) return fail("out of memory");
  s.timeBase = av_q2d(stream->time_base);
  s.startSeconds = stream->start_time != AV_NOPTS_VALUE ? stream->start_time * s.timeBase : 0;
  // Only ever shrinks: 2048x1000 gets scale 0.5 and becomes 1024x500, while 640x480 stays. The
  // lower bound of 1 matters for thin clips: 8192x4 would otherwise get height 0.
  const double scale = std::min(1.0, static_cast<double>(kMaxSide) / std::max(par->width, par->height));
  s.outWidth = std::max(1, static_cast<int>(par->width * scale));
  s.outHeight = std::max(1, static_cast<int>(par->height * scale));
  // The stream's own length is preferred, then the container's, which counts in AV_TIME_BASE
  // units. Only when both are missing is the whole file read.
  if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE)
    s.duration = stream->duration * s.timeBase;
  else if (s.format->duration > 0)
    s.duration = static_cast<double>(s.format->duration) / AV_TIME_BASE;
  else
    s.duration = s.ScanDuration();
  return true;
}

bool VideoDecoder::Next(std::vector<Color32>& pixels, double& seconds) {
  State& s = *state_;
  if (!s.codec || s.ended) return false;
  for (;;) {
    // Frames are asked for before input is fed, since the codec may still hold some from earlier
    // packets. EAGAIN means that it needs another packet.
    int rc = avcodec_receive_frame(s.codec, s.frame);
    if (rc == 0) break;
    if (rc == AVERROR_EOF) {
      s.ended = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      s.error = "damaged frame: " + AvError(rc);
      s.ended = true;
      return false;
    }
    // Nothing more can be fed while draining, so a request for input ends the clip instead of
    // looping forever.
    if (s.flushing) {
      s.ended = true;
      return false;
    }
    // More input: the next packet of the video stream, or the end (which drains the decoder).
    for (;;) {
      rc = av_read_frame(s.format, s.packet);
      // The end of the file and a read error are treated alike: the null packet makes the codec
      // give out the frames it still holds.
      if (rc < 0) {
        s.flushing = true;
        avcodec_send_packet(s.codec, nullptr);
        break;
      }
      // Packets of other streams, such as sound, must be released before the packet is reused.
      if (s.packet->stream_index != s.stream) {
        av_packet_unref(s.packet);
        continue;
      }
      rc = avcodec_send_packet(s.codec, s.packet);
      av_packet_unref(s.packet);
      if (rc < 0 && rc != AVERROR(EAGAIN)) {
        s.error = "damaged packet: " + AvError(rc);
        s.ended = true;
        return false;
      }
      break;
    }
  }
  AVFrame* f = s.frame;
  // Checked again because a decoded frame can have another size than the one the container stated
  // in Open.
  if (f->width <= 0 || f->height <= 0 || f->width > kMaxSourceSide || f->height > kMaxSourceSide) {
    av_frame_unref(f);
    s.error = "damaged frame size";
    s.ended = true;
    return false;
  }
  // The scaler is reused while frame size and format stay the same and rebuilt when they change.
  // The output size is fixed by Open, so every frame handed out has width() x height() pixels.
  s.scaler =
      sws_getCachedContext(s.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), s.outWidth,
                           s.outHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!s.scaler) {
    av_frame_unref(f);
    s.error = "unsupported pixel format";
    s.ended = true;
    return false;
  }
  const int stride = s.outWidth * 4;
  s.rgba.resize(static_cast<size_t>(stride) * s.outHeight);
  uint8_t* dst[4] = {s.rgba.data(), nullptr, nullptr, nullptr};
  int dstStride[4] = {stride, 0, 0, 0};
  sws_scale(s.scaler, f->data, f->linesize, 0, f->height, dst, dstStride);
  // The time must be read before av_frame_unref, which resets the frame's fields.
  seconds = s.Seconds(f->best_effort_timestamp);
  av_frame_unref(f);
  pixels.resize(static_cast<size_t>(s.outWidth) * s.outHeight);
  // The picture's rows come from the top; the texture's from the bottom.
  for (int y = 0; y < s.outHeight; ++y)
    std::memcpy(&pixels[static_cast<size_t>(y) * s.outWidth],
                &s.rgba[static_cast<size_t>(s.outHeight - 1 - y) * stride], static_cast<size_t>(stride));
  return true;
}

bool VideoDecoder::Rewind() {
  State& s = *state_;
  if (!s.codec) return false;
  // If the seek on the video stream fails, a seek over the whole file with no bounds is tried.
  if (av_seek_frame(s.format, s.stream, 0, AVSEEK_FLAG_BACKWARD) < 0 &&
      avformat_seek_file(s.format, -1, INT64_MIN, 0, INT64_MAX, 0) < 0)
    return false;
  // Drops frames decoded before the seek and takes the codec out of draining, so that it accepts
  // packets again.
  avcodec_flush_buffers(s.codec);
  s.flushing = s.ended = false;
  return true;
}

}  // namespace gm
