#pragma once

// Reads the headers of each packet of an H.264 or HEVC stream stored with unit lengths (as MP4
// stores it), to find packets whose units stand but whose picture the decoder would refuse or
// show elsewhere. A slice header overwritten (a byte error in a recording) may name a parameter
// set that is not there, hold a value the standard does not allow (a reference count, a weight,
// a filter mode), or carry an order count that puts its picture behind one already shown. Such a
// packet shows no picture, or not in its place, and every frame after it is off from what the
// container promises.
//
// Each packet is read three ways, each catching what the others miss:
// - the decoder library's parser reads the first bytes of each slice as the decoder does, and
//   tells of a header it cannot read only in the library's log (see library_log.h);
// - the library's reader of the standard's syntax (its metadata filter) reads every header of the
//   parameter sets and slices whole and refuses a value out of the standard's range; it is
//   handed each slice's first bytes only, which hold its header, so the check costs little
//   beside reading the packet;
// - the order counts the parser finds are compared with the container's timestamps
//   (see picture_order.h).
// What none of them reads (a value whose limit depends on another, a reference the decoder cannot
// find) is left to the reader's runs, which notice a picture missing in a group they decode, and
// to the count of pictures.

#include <memory>

#include "platform/video/library_log.h"
#include "platform/video/picture_order.h"

struct AVBSFContext;
struct AVCodecContext;
struct AVCodecParameters;
struct AVCodecParserContext;
struct AVPacket;

namespace platform {

class HeaderCheck {
 public:
  // Checks packets of the H.264 or HEVC stream `par` describes, whose units each follow a length
  // of `lengthBytes`. Where the check cannot be made (another codec, no unit lengths, no room for
  // the parser or the reader) no packet reads.
  HeaderCheck(const AVCodecParameters& par, int lengthBytes);
  ~HeaderCheck();
  HeaderCheck(const HeaderCheck&) = delete;
  HeaderCheck& operator=(const HeaderCheck&) = delete;

  // Whether the headers of `packet`, the stream's next packet in file order, read without an
  // error and hold a picture.
  bool Reads(const AVPacket& packet);
  // Whether the pictures' own order agrees with the timestamps of every packet taken so far.
  bool OrderAgrees() { return order_.Agrees(); }

 private:
  bool ParserReads(const AVPacket& packet);
  bool SyntaxReads(const AVPacket& packet);

  bool hevc_ = false;
  int lengthBytes_ = 0;
  AVCodecContext* context_ = nullptr;
  AVCodecParserContext* parser_ = nullptr;
  AVBSFContext* syntax_ = nullptr;
  AVPacket* heads_ = nullptr;  // the units the syntax reader is handed
  AVPacket* out_ = nullptr;
  std::unique_ptr<LogErrors> errors_;
  PictureOrder order_;
  bool anewNext_ = false;  // the packet before ended a sequence
};

}  // namespace platform
