#pragma once

// Reads the headers of each packet of an H.264 or HEVC stream as the decoder library's parser
// does, to find packets whose units stand but whose picture the decoder would refuse: a slice
// header overwritten (a byte error in a recording) names a parameter set that is not there, a
// reference count beyond the limit, a slice type that does not exist. Such a packet shows no
// picture, and every frame after it is one place off from what its container promises.
//
// The parser reads only the first bytes of each unit, so the check costs little beside reading
// the packet. It reads less of a header than the decoder: the H.264 parser reads the reference
// counts of the pictures others refer to only, the HEVC parser stops before them. A packet the
// decoder refuses for what the parser does not read is left to the reader's runs, which notice a
// picture missing in a group they decode, and to the count of pictures.
//
// The parser tells of a header it cannot read only in the library's log (see library_log.h).

#include <memory>

#include "platform/video/library_log.h"

struct AVCodecContext;
struct AVCodecParameters;
struct AVCodecParserContext;
struct AVPacket;

namespace platform {

class HeaderCheck {
 public:
  // Checks packets of the stream `par` describes; checks nothing (every packet reads) for codecs
  // other than H.264 and HEVC, or when the parser cannot be made.
  explicit HeaderCheck(const AVCodecParameters& par);
  ~HeaderCheck();
  HeaderCheck(const HeaderCheck&) = delete;
  HeaderCheck& operator=(const HeaderCheck&) = delete;

  // Whether the parser read the headers of `packet`, the stream's next packet in file order,
  // without an error.
  bool Reads(const AVPacket& packet);

 private:
  AVCodecContext* context_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  std::unique_ptr<LogErrors> errors_;
};

}  // namespace platform
