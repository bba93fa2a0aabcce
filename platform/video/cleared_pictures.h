#pragma once

// Pictures a decoder may leave partly unwritten. The FFV1 decoder, meeting a slice whose header
// it cannot read, leaves that slice's area as it found it in its picture's memory, and says
// nothing: memory its pool hands out again, holding whatever picture was decoded there before.
// Such a frame would then depend on what the decoder decoded before it (a jump shows another
// picture than a step) and even on the allocator. Its decoders are given pictures cleared to
// zero, so every frame is what the file makes it, however it is reached.

struct AVCodecContext;

namespace platform {

// Has `decoder` (not opened yet) get cleared pictures where its codec may leave areas unwritten.
void ClearNewPictures(AVCodecContext& decoder);

}  // namespace platform
