#include "platform/video/picture_buffers.h"

#include "platform/video/cleared_pictures.h"
#include "platform/video/picture_budget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Planes start on this boundary, as the library's vector code wants them.
constexpr std::size_t kPlaneAlign = 64;
// Bytes a decoder's vector code may read past a plane's last row.
constexpr std::size_t kTailPadding = 16 + kPlaneAlign;
// Idle buffers at most, as a part of the machine's memory: what a decoder on every thread and
// its pictures ahead let go at the end of a run, taken again by the next.
constexpr std::size_t kIdleShareOfMemory = 32;
constexpr std::size_t kLeastIdleBytes = std::size_t{64} << 20;
// Twenty 4K pictures: what a run lets go beyond that is made again cheaper than it is held.
constexpr std::size_t kMostIdleBytes = std::size_t{256} << 20;

std::size_t IdleBound() {
  return std::clamp(PhysicalMemory() / kIdleShareOfMemory, kLeastIdleBytes, kMostIdleBytes);
}

class BufferList {
 public:
  // Lives as long as the program: pictures may outlast every decoder and reader.
  static BufferList& Shared() {
    static BufferList* const list = new BufferList;
    return *list;
  }

  AVBufferRef* Take(std::size_t size) {
    std::uint8_t* data = TakeIdle(size);
    if (!data) data = Make(size);
    if (!data) return nullptr;
    AVBufferRef* ref =
        av_buffer_create(data, size, &BufferList::Release, reinterpret_cast<void*>(size), 0);
    if (!ref) Return(size, data);
    return ref;
  }

  RecycledBufferCounts Counts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return {made_, static_cast<int>(idle_.size()), idleBytes_};
  }

 private:
  struct Idle {
    std::size_t size;
    std::uint8_t* data;
  };

  static void Release(void* opaque, std::uint8_t* data) {
    Shared().Return(reinterpret_cast<std::size_t>(opaque), data);
  }

  std::uint8_t* TakeIdle(std::size_t size) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The latest first: its pages are the likeliest still in the processor's caches.
    for (auto it = idle_.rbegin(); it != idle_.rend(); ++it) {
      if (it->size != size) continue;
      std::uint8_t* data = it->data;
      idle_.erase(std::next(it).base());
      idleBytes_ -= size;
      return data;
    }
    return nullptr;
  }

  std::uint8_t* Make(std::size_t size) {
    const std::size_t align = size >= kHugePage ? kHugePage : kPlaneAlign;
    void* data = nullptr;
    if (posix_memalign(&data, align, size) != 0) return nullptr;
    const long pageBytes = sysconf(_SC_PAGE_SIZE);
    if (align == kHugePage && pageBytes > 0) {
      const std::size_t page = static_cast<std::size_t>(pageBytes);
      madvise(data, (size + page - 1) / page * page, MADV_HUGEPAGE);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    ++made_;
    return static_cast<std::uint8_t*>(data);
  }

  void Return(std::size_t size, std::uint8_t* data) {
    std::vector<std::uint8_t*> freed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      idle_.push_back({size, data});
      idleBytes_ += size;
      while (idleBytes_ > bound_ && !idle_.empty()) {
        freed.push_back(idle_.front().data);
        idleBytes_ -= idle_.front().size;
        idle_.erase(idle_.begin());
      }
    }
    for (std::uint8_t* d : freed) std::free(d);
  }

  std::mutex mutex_;
  std::vector<Idle> idle_;  // oldest first
  std::size_t idleBytes_ = 0;
  const std::size_t bound_ = IdleBound();
  long made_ = 0;
};

bool OwnLayout(const AVCodecContext* c, const AVFrame* f) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f->format));
  constexpr auto kOthers =
      AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM;
  return desc && !(desc->flags & kOthers) && c->codec &&
         (c->codec->capabilities & AV_CODEC_CAP_DR1) && f->width > 0 && f->height > 0;
}

// The planes in one buffer, each row as wide and aligned as the library's own pool makes it (rows
// widened together: some decoders expect the chroma rows half the luma rows).
int GetRecycledBuffer(AVCodecContext* c, AVFrame* f, int flags) {
  if (!OwnLayout(c, f)) return avcodec_default_get_buffer2(c, f, flags);
  const auto format = static_cast<AVPixelFormat>(f->format);
  int w = f->width;
  int h = f->height;
  int align[AV_NUM_DATA_POINTERS];
  avcodec_align_dimensions2(c, &w, &h, align);
  int linesize[4];
  for (bool aligned = false; !aligned;) {
    if (av_image_fill_linesizes(linesize, format, w) < 0) return AVERROR(EINVAL);
    w += w & ~(w - 1);
    aligned = true;
    for (int i = 0; i < 4; ++i) aligned = aligned && linesize[i] % std::max(align[i], 1) == 0;
  }
  const ptrdiff_t rows[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
  std::size_t planes[4];
  if (av_image_fill_plane_sizes(planes, format, h, rows) < 0) return AVERROR(EINVAL);
  const auto up = [](std::size_t n) { return (n + kPlaneAlign - 1) / kPlaneAlign * kPlaneAlign; };
  std::size_t total = kTailPadding;
  for (std::size_t p : planes) total += up(p);
  f->buf[0] = BufferList::Shared().Take(total);
  if (!f->buf[0]) return AVERROR(ENOMEM);
  std::uint8_t* at = f->buf[0]->data;
  for (int i = 0; i < 4 && planes[i] > 0; ++i) {
    f->data[i] = at;
    f->linesize[i] = linesize[i];
    at += up(planes[i]);
  }
  f->extended_data = f->data;
  return 0;
}

// Called on the decoder's own threads too: it touches only the picture it is handed.
int GetClearedRecycledBuffer(AVCodecContext* c, AVFrame* f, int flags) {
  const int ret = GetRecycledBuffer(c, f, flags);
  if (ret >= 0) ClearBuffers(*f);
  return ret;
}

}  // namespace

void UseRecycledBuffers(AVCodecContext* decoder, bool cleared) {
  decoder->get_buffer2 = cleared ? &GetClearedRecycledBuffer : &GetRecycledBuffer;
#if FF_API_THREAD_SAFE_CALLBACKS
  // The list is shared under a lock: frame threads may take buffers each on its own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  decoder->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
}

RecycledBufferCounts CountRecycledBuffers() { return BufferList::Shared().Counts(); }

}  // namespace platform
