#pragma once

// What the video benchmarks share: FFmpeg alone as a bare loop opens, decodes and converts a
// clip (the yardstick of every figure), the hashes that check each picture read against it, the
// process's memory and the clock, and measuring in a process of its own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "sequences/avisequence.h"

namespace videobench {

// A sample of every 61st byte of each row, top row first: enough to tell the test picture's frames
// apart, cheap enough to leave inside the timing.
inline std::uint64_t HashRows(const std::uint8_t* top, std::ptrdiff_t stride, int rowBytes,
                              int height) {
  std::uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < rowBytes; x += 61) h = (h ^ top[y * stride + x]) * 1099511628211ull;
  return h;
}

inline std::uint64_t HashDib(const CDIB& dib) {
  const int rowBytes = dib.RowBytes();
  return HashRows(dib.Bits() + static_cast<std::ptrdiff_t>(rowBytes) * (dib.Height() - 1),
                  -rowBytes, dib.Width() * 3, dib.Height());
}

// The frame's colour matrix and range, as FFmpeg's scale filter takes them.
inline void UseFramesColour(SwsContext* sws, const AVFrame* frame) {
  if (av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format))->flags & AV_PIX_FMT_FLAG_RGB)
    return;
  const bool full = frame->color_range == AVCOL_RANGE_JPEG ||
                    frame->format == AV_PIX_FMT_YUVJ420P || frame->format == AV_PIX_FMT_YUVJ422P ||
                    frame->format == AV_PIX_FMT_YUVJ444P;
  sws_setColorspaceDetails(sws, sws_getCoefficients(frame->colorspace), full ? 1 : 0,
                           sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
}

// FFmpeg alone, as a bare loop opens a clip: the file, its video stream and a decoder on every
// thread (`dec` null when any of it failed).
struct BareInput {
  AVFormatContext* fmt = nullptr;
  AVCodecContext* dec = nullptr;
  int stream = -1;

  explicit BareInput(const std::string& path) {
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return;
    avformat_find_stream_info(fmt, nullptr);
    stream = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return;
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[stream]->codecpar->codec_id);
    dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[stream]->codecpar);
    dec->thread_count = 0;
    dec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(dec, codec, nullptr) < 0) avcodec_free_context(&dec);
  }
  ~BareInput() {
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
  }
  BareInput(const BareInput&) = delete;
  BareInput& operator=(const BareInput&) = delete;
};

// Decodes the whole clip with FFmpeg alone, converting every frame to BGR24 bilinear with its own
// matrix and range; returns each picture's hash.
inline std::vector<std::uint64_t> BareDecode(const std::string& path) {
  std::vector<std::uint64_t> hashes;
  BareInput in(path);
  if (!in.dec) return hashes;
  AVFormatContext* fmt = in.fmt;
  AVCodecContext* dec = in.dec;
  const int stream = in.stream;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* sws = nullptr;
  std::vector<std::uint8_t> out;
  auto drain = [&] {
    while (avcodec_receive_frame(dec, frame) == 0) {
      const int stride = ((frame->width * 24 + 31) / 32) * 4;
      out.resize(static_cast<std::size_t>(stride) * frame->height);
      SwsContext* before = sws;
      sws = sws_getCachedContext(
          sws, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
          frame->height, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
      if (sws != before) UseFramesColour(sws, frame);
      std::uint8_t* dst[4] = {out.data()};
      int dstStride[4] = {stride};
      sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
      hashes.push_back(HashRows(out.data(), stride, frame->width * 3, frame->height));
    }
  };
  while (av_read_frame(fmt, pkt) >= 0) {
    if (pkt->stream_index == stream) {
      avcodec_send_packet(dec, pkt);
      drain();
    }
    av_packet_unref(pkt);
  }
  avcodec_send_packet(dec, nullptr);
  drain();
  sws_freeContext(sws);
  av_frame_free(&frame);
  av_packet_free(&pkt);
  return hashes;
}

// A field of /proc/self/status in KiB: "VmRSS:" now, "VmHWM:" the peak.
inline long StatusKiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

inline long ResidentKiB() { return StatusKiB("VmRSS:"); }

inline double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Sends the stream's packets from where the file stands to the decoder until `stop` (when given)
// refuses one, handing every picture to `take`; then drains the decoder.
inline void DecodeOn(BareInput& in, const std::function<void(AVFrame*)>& take,
                     const std::function<bool(const AVPacket&)>& stop = nullptr) {
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  const auto drain = [&] {
    while (avcodec_receive_frame(in.dec, frame) == 0) {
      take(frame);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(in.fmt, pkt) >= 0) {
    const bool ours = pkt->stream_index == in.stream;
    if (ours && stop && stop(*pkt)) {
      av_packet_unref(pkt);
      break;
    }
    if (ours) avcodec_send_packet(in.dec, pkt);
    av_packet_unref(pkt);
    drain();
  }
  avcodec_send_packet(in.dec, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&pkt);
}

// FFmpeg's way to the end of the last group: its seconds and the pictures it decoded.
struct BareLastGroup {
  double seconds = 0;
  int pictures = 0;
};

// FFmpeg's own quickest way to the last group's end once the file is open, as a floor for the
// reader's jump there: seeking to the last key frame and decoding to the end on the library's
// threads, non-reference pictures left out (the reader must still decode the last frame itself
// when it is one). Zeros on failure.
inline BareLastGroup BareLastGroupOf(const std::string& path) {
  BareInput in(path);
  if (!in.dec) return {};
  AVPacket* pkt = av_packet_alloc();
  // The last key frame, from the packets alone.
  std::int64_t lastKey = -1;
  while (av_read_frame(in.fmt, pkt) >= 0) {
    if (pkt->stream_index == in.stream && (pkt->flags & AV_PKT_FLAG_KEY)) lastKey = pkt->pts;
    av_packet_unref(pkt);
  }
  av_packet_free(&pkt);
  const auto t0 = std::chrono::steady_clock::now();
  if (lastKey < 0 || av_seek_frame(in.fmt, in.stream, lastKey, AVSEEK_FLAG_BACKWARD) < 0) return {};
  in.dec->skip_frame = AVDISCARD_NONREF;
  int pictures = 0;
  DecodeOn(in, [&](AVFrame*) { ++pictures; });
  const double seconds = Seconds(t0);
  return {seconds, pictures};
}

// Runs `measure` in a child process and hands back what it filled in (plain data): resident
// memory is then the measured work's alone, and the benchmark's own process never grows by what
// FFmpeg's allocations leave behind (a child forked from a large process pays for copying its
// pages on first write).
template <typename Result, typename Measure>
inline bool InChild(Result& result, Measure measure) {
  static_assert(std::is_trivially_copyable_v<Result>);
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    auto measured = std::make_unique<Result>();
    measure(*measured);
    const ssize_t written = write(fds[1], measured.get(), sizeof(Result));
    _exit(written == static_cast<ssize_t>(sizeof(Result)) ? 0 : 1);
  }
  close(fds[1]);
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&result);
  while (got < sizeof(Result)) {
    const ssize_t n = read(fds[0], bytes + got, sizeof(Result) - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return got == sizeof(Result) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The machine's load over the last minute; -1 where it cannot be read.
inline double LoadAverage() {
  double load = -1;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

// The machine's cores and its load over the last minute, beside every figure: the machine is
// shared, and a figure means little without them.
inline void ReportMachine(benchmark::State& state) {
  state.counters["nproc"] = std::thread::hardware_concurrency();
  state.counters["load1"] = LoadAverage();
}

}  // namespace videobench
