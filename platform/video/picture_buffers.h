#pragma once

// The buffers the reading decoder writes its pictures into, recycled across pictures, runs and
// videos. The pictures kept for steps back hold the decoder's buffers; from the library's own
// pool, each such picture is a fresh buffer that the pool zeroes and the kernel maps page by page,
// which costs reading in order more than the decoding. Here a buffer let go (by the decoder, or
// by the pictures kept once they are dropped) goes back to one list of idle buffers that the next
// picture of its size takes as it is, or cleared for a decoder that may leave areas unwritten
// (see cleared_pictures.h). Large buffers are mapped in huge pages where the kernel offers them, so
// a buffer that must be made is a few page faults, not hundreds. The idle buffers stay within a
// bound; beyond it the oldest are given back to the system.

#include <cstddef>

struct AVCodecContext;

namespace platform {

// Has `decoder` take its pictures' buffers from the recycled ones; before the decoder is opened.
// Decoders that cannot write into buffers of others and formats with a colour table keep the
// library's own pool. `cleared`: each picture's buffer starts cleared to zero.
void UseRecycledBuffers(AVCodecContext* decoder, bool cleared);

struct RecycledBufferCounts {
  long made = 0;  // buffers allocated since the program started
  int idle = 0;   // buffers waiting for a picture
  std::size_t idleBytes = 0;
};
// For tests and the benchmark.
RecycledBufferCounts CountRecycledBuffers();

}  // namespace platform
