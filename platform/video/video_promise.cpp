/*
 * Turns a container's stamped packets into a promised frame order for the index. Make checks the
 * facts and packets through Placed, sorts the kept packets by timestamp, and passes each frame's
 * packet and the key packets to Promise. TakeBroken reports a broken promise once, and Withdraw
 * clears the promise with empty lists.
 */
#include "platform/video/video_promise.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {

// Cut files, streams without timestamps and every other kind of file wait for the count.
bool ContainerPromise::Placed(const ContainerFacts& facts, const VideoIndex& index) {
  if (!facts.unitsWhole || !facts.headersRead || !facts.sampleTable || !facts.showsEachPacket ||
      index.Packets() == 0 || !index.Packet(0).key)
    return false;
  for (int serial = 0; serial < index.Packets(); ++serial) {
    const PacketEntry& p = index.Packet(serial);
    if (p.pts == kNoTime || p.corrupt) return false;
  }
  return true;
}

void ContainerPromise::Make(const ContainerFacts& facts, VideoIndex& index) const {
  if (!Placed(facts, index)) return;
  std::vector<std::pair<std::int64_t, int>> shown;
  for (int serial = 0; serial < index.Packets(); ++serial)
    if (!index.Packet(serial).discard) shown.emplace_back(index.Packet(serial).pts, serial);
  std::sort(shown.begin(), shown.end());
  const auto sameTime = [](const auto& a, const auto& b) { return a.first == b.first; };
  // If no packet is kept, or two kept packets share a timestamp, the index gets no promise.
  if (shown.empty() || std::adjacent_find(shown.begin(), shown.end(), sameTime) != shown.end())
    return;
  std::vector<int> frameSerial;
  // For example, kept packets with timestamps 40, 0, 20 at serials 0, 1, 2 give frameSerial {1, 2,
  // 0} and frameOf {2, 0, 1}.
  std::vector<int> frameOf(index.Packets(), VideoIndex::kUnknown);
  for (const auto& [pts, serial] : shown) {
    frameOf[serial] = static_cast<int>(frameSerial.size());
    frameSerial.push_back(serial);
  }
  // Placed has already made packet 0 a key frame, so it opens the list. Later key packets are
  // listed only when they are kept.
  std::vector<std::pair<int, int>> keys{{0, 0}};
  for (int serial = 1; serial < index.Packets(); ++serial)
    if (index.Packet(serial).key && frameOf[serial] != VideoIndex::kUnknown)
      keys.emplace_back(serial, frameOf[serial]);
  index.Promise(std::move(frameSerial), std::move(keys));
}

bool ContainerPromise::TakeBroken(const VideoIndex& index) {
  // dropped_ keeps a later call from returning true again.
  if (dropped_ || !index.PromiseBroken()) return false;
  dropped_ = true;
  return true;
}

void ContainerPromise::Withdraw(VideoIndex& index) const { index.Promise({}, {}); }

}  // namespace platform
