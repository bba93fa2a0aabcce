#pragma once

// Pictures a decoder may leave partly unwritten. Decoders of pictures made on their own (motion
// JPEG, ProRes, DV ...) and FFV1 have no error concealment: meeting data they cannot decode (a
// scan cut short, a slice whose header does not read) they hand the picture out with that area
// as they found it in its memory, memory their pool hands out again, holding whatever picture
// was decoded there before. Such a frame would then depend on what the decoder decoded before it
// (a jump shows another picture than a step) and even on the allocator. Their decoders are given
// pictures cleared to zero, so every frame is what the file makes it, however it is reached. The
// decoders of dependent pictures (H.264, HEVC, MPEG-4 ...) fill every damaged block from the
// pictures before; what depends on those is the reader's patched frames.

struct AVCodecContext;

namespace platform {

// Has `decoder` (not opened yet) get cleared pictures where its codec may leave areas unwritten;
// whether it does.
bool ClearNewPictures(AVCodecContext& decoder);

}  // namespace platform
