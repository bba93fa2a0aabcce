#pragma once

// Pictures a decoder may leave partly unwritten. Only the decoders that conceal damage (H.264,
// MPEG-1, -2 and -4, H.263 and their kin) fill every block they cannot decode from the pictures
// around it. The others (HEVC, VP9, AV1, FFV1, motion JPEG, ProRes, DV ...), meeting data they
// cannot decode (a slice cut short or read wrong, a scan that ends early), hand the picture out
// with that area as they found it in its memory, often without a word: memory a pool hands out
// again, holding whatever picture was decoded there before, another video's even. Such a frame
// would then depend on what was decoded before it (a jump shows another picture than a step) and
// on the allocator. The pictures of their decoders start cleared to zero, so every frame is what
// the file makes it, however it is reached. What depends on a concealed block is the reader's
// patched frames.

struct AVCodecContext;
struct AVFrame;

namespace platform {

// Whether the decoder of codec `codecId` (an AVCodecID) may hand a picture out with areas it did
// not write.
bool MayLeaveAreasUnwritten(int codecId);
// Whether every picture of codec `codecId` decodes on its own (intra-only codecs, FFV1): their
// decoders keep none for steps back.
bool DecodesAlone(int codecId);
// Has `decoder` (not opened yet) get its pictures from the library's pool, cleared.
void ClearNewPictures(AVCodecContext& decoder);
// Clears the buffers of a picture just allocated.
void ClearBuffers(AVFrame& picture);

}  // namespace platform
