// The container's promise alone: made only where the container can be taken at its word, in
// timestamp order with the discarded packets left out; once the count breaks it, the reader is
// told once to forget what it read by it; withdrawn, the count decides.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/video/video_index.h"
#include "platform/video/video_promise.h"

namespace {

using platform::ContainerFacts;
using platform::ContainerPromise;
using platform::PacketEntry;
using platform::VideoIndex;

constexpr ContainerFacts kTrusted{true, true, true, true};

// Two groups of four packets in decoding order (I P B B), stamped in display order 0 2 3 1.
std::vector<PacketEntry> Packets() {
  const std::int64_t shown[] = {0, 3, 1, 2, 4, 7, 5, 6};
  std::vector<PacketEntry> packets;
  for (int serial = 0; serial < 8; ++serial) {
    PacketEntry p;
    p.pts = shown[serial];
    p.dts = serial;
    p.print = 100 + serial;
    p.size = 10;
    p.key = serial % 4 == 0;
    packets.push_back(p);
  }
  return packets;
}

VideoIndex IndexOf(const std::vector<PacketEntry>& packets) {
  VideoIndex index;
  for (const PacketEntry& p : packets) index.AddPacket(p);
  index.FinishPackets();
  return index;
}

TEST(ContainerPromiseTest, ATrustedContainerPromisesItsFramesInTimestampOrder) {
  std::vector<PacketEntry> packets = Packets();
  packets[7].discard = true;  // an edit list's packet: decoded, not shown
  VideoIndex index = IndexOf(packets);
  ContainerPromise().Make(kTrusted, index);
  ASSERT_TRUE(index.Promised());
  const std::vector<int> serials = {0, 2, 3, 1, 4, 6, 5};
  ASSERT_TRUE(index.Known(6));
  EXPECT_FALSE(index.Known(7)) << "a discarded packet is no frame";
  for (int frame = 0; frame < static_cast<int>(serials.size()); ++frame)
    EXPECT_EQ(index.SerialOf(frame), serials[frame]) << "frame " << frame;
  EXPECT_EQ(index.KeyFrame(index.StartKey(6)), 4) << "decoding starts at the second group";
}

// One fact or packet off per row: the container is not taken at its word.
TEST(ContainerPromiseTest, NothingIsPromisedWhereTheContainerCannotBeTrusted) {
  struct Row {
    const char* what;
    ContainerFacts facts;
    void (*spoil)(std::vector<PacketEntry>&);
  };
  const Row rows[] = {
      {"no sample table", {false, true, true, true}, [](std::vector<PacketEntry>&) {}},
      {"another codec", {true, false, true, true}, [](std::vector<PacketEntry>&) {}},
      {"units not whole", {true, true, false, true}, [](std::vector<PacketEntry>&) {}},
      {"a header the parser cannot read", {true, true, true, false},
       [](std::vector<PacketEntry>&) {}},
      {"first packet no key frame", kTrusted,
       [](std::vector<PacketEntry>& p) { p[0].key = false; }},
      {"a packet without a timestamp", kTrusted,
       [](std::vector<PacketEntry>& p) { p[5].pts = ContainerPromise::kNoTime; }},
      {"a packet found damaged", kTrusted,
       [](std::vector<PacketEntry>& p) { p[6].corrupt = true; }},
      {"two packets at one time", kTrusted, [](std::vector<PacketEntry>& p) { p[6].pts = 7; }},
  };
  for (const Row& row : rows) {
    std::vector<PacketEntry> packets = Packets();
    row.spoil(packets);
    VideoIndex index = IndexOf(packets);
    ContainerPromise().Make(row.facts, index);
    EXPECT_FALSE(index.Promised()) << row.what;
    EXPECT_FALSE(index.Known(0)) << row.what;
  }
}

TEST(ContainerPromiseTest, ABrokenPromiseIsDroppedOnceAndAWithdrawnOneLeavesTheCountToDecide) {
  VideoIndex index = IndexOf(Packets());
  ContainerPromise promise;
  promise.Make(kTrusted, index);
  ASSERT_TRUE(index.Promised());
  index.AddPicture(0, true);
  EXPECT_FALSE(promise.TakeBroken(index)) << "the count agrees so far";
  index.AddPicture(1, false);  // frame 1 is packet 2's by the promise
  ASSERT_TRUE(index.PromiseBroken());
  EXPECT_TRUE(promise.TakeBroken(index));
  EXPECT_FALSE(promise.TakeBroken(index)) << "dropped once";
  EXPECT_FALSE(index.Promised());

  VideoIndex withdrawn = IndexOf(Packets());
  ContainerPromise unread;
  unread.Make(kTrusted, withdrawn);
  unread.Withdraw(withdrawn);
  EXPECT_FALSE(withdrawn.Promised());
  EXPECT_FALSE(withdrawn.Known(0)) << "the count decides every frame";
  EXPECT_FALSE(unread.TakeBroken(withdrawn)) << "withdrawn is not broken";
}

}  // namespace
