/*
 * Records each packet the opening pass reads, then each picture a sequential decode shows, mapping
 * frames to packets both ways and keeping the packets decoding may start at. Packets are added on
 * one thread before FinishPackets sorts their fingerprints for Identify; pictures arrive later
 * through AddPicture under the guard's mutex, and each change that can make a frame known or end
 * the count notifies the condition that WaitForFrame and WaitUntilFinished sleep on. A container's
 * promise supplies the frames beyond the count until AddPicture, Finish or BreakPromise
 * contradicts it; nothing shown clears promiseBroken_ afterwards. Promised keys are numbered from
 * kPromisedKey, so one key number reaches either list.
 */
#include "platform/video/video_index.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

// Each sample spans 32 bytes; a packet of at most 96 bytes is hashed whole.
constexpr std::size_t kSampleBytes = 32;
constexpr std::uint64_t kHashStart = 1469598103934665603ull;
constexpr std::uint64_t kHashPrime = 1099511628211ull;

// Folds in each byte by xor and then a multiply, so the order of the bytes changes the result.
std::uint64_t Mix(std::uint64_t h, const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * kHashPrime;
  return h;
}

}  // namespace

std::uint64_t PacketPrint(const std::uint8_t* data, std::size_t size) {
  // The size goes in first, so packets that agree in every sampled byte but differ in length still
  // differ. Example: a 1000-byte packet hashes bytes 0 to 31, 484 to 515 and 968 to 999.
  std::uint64_t h = kHashStart ^ size;
  h *= kHashPrime;
  if (size <= 3 * kSampleBytes) return Mix(h, data, size);
  h = Mix(h, data, kSampleBytes);
  h = Mix(h, data + size / 2 - kSampleBytes / 2, kSampleBytes);
  return Mix(h, data + size - kSampleBytes, kSampleBytes);
}

// Every packet gets a kUnknown slot in serialFrame_ so FrameOf can index it. This is unlocked: all
// packets must be added before pictures arrive.
int VideoIndex::AddPacket(const PacketEntry& entry) {
  packets_.push_back(entry);
  serialFrame_.push_back(kUnknown);
  return static_cast<int>(packets_.size()) - 1;
}

// Rebuilds the list sorted by fingerprint, then serial; Identify binary-searches it and needs this
// to have run.
void VideoIndex::FinishPackets() {
  byPrint_.clear();
  byPrint_.reserve(packets_.size());
  for (int i = 0; i < Packets(); ++i) byPrint_.emplace_back(packets_[i].print, i);
  std::sort(byPrint_.begin(), byPrint_.end());
  packetsFinished_ = true;
}

void VideoIndex::AddPicture(int serial, bool key) {
  // A serial outside the packets adds no frame.
  if (serial < 0 || serial >= Packets()) return;
  {
    std::lock_guard<std::mutex> lock(guard_.mutex);
    // A packet that shows several pictures keeps the first frame it made.
    if (serialFrame_[serial] == kUnknown) serialFrame_[serial] = FramesLocked();
    // Decoding may start at the key frame's packet, which shows its first picture; the file's
    // first packet is key 0 already. Not at a damaged one: the decoder fills its holes from the
    // pictures decoded before it, so it shows what it shows only after them.
    const std::pair<int, int> entry(serial, serialFrame_[serial]);
    // A packet enters keys_ only once, and never packet 0, which keys_ starts with as (0, 0).
    auto at = std::lower_bound(keys_.begin(), keys_.end(), std::make_pair(serial, kUnknown));
    if (key && serial > 0 && !packets_[serial].corrupt &&
        (at == keys_.end() || at->first != serial))
      keys_.insert(at, entry);
    frameSerial_.push_back(serial);
    const int frame = FramesLocked() - 1;
    // The promise breaks when the new frame lies beyond it, came from another packet than
    // promised, or came from a packet the promise would start decoding at without the decoder
    // calling it key. Example: frame 5 promised from packet 6 but shown from packet 7.
    if (promised_ && (!PromisedLocked(frame) || promiseSerial_[frame] != serial ||
                      (!key && PromisedStartLocked(serial)))) {
      promised_ = false;
      promiseBroken_ = true;
    }
  }
  // Notified after the lock is released; waiters recheck their condition under it.
  guard_.grown.notify_all();
}

// Decoding from the file's first packet is the sequential decode itself, whatever its picture.
bool VideoIndex::PromisedStartLocked(int serial) const {
  // Packet 0 never counts, since decoding from it is the sequential decode.
  const auto at = std::lower_bound(promiseKeys_.begin(), promiseKeys_.end(),
                                   std::make_pair(serial, kUnknown));
  return serial > 0 && at != promiseKeys_.end() && at->first == serial;
}

void VideoIndex::BreakPromise() {
  {
    std::lock_guard<std::mutex> lock(guard_.mutex);
    // Only a standing promise can break, so a repeated call changes nothing and wakes no one.
    if (!promised_) return;
    promised_ = false;
    promiseBroken_ = true;
  }
  guard_.grown.notify_all();
}

void VideoIndex::Promise(std::vector<int> frameSerial, std::vector<std::pair<int, int>> keys) {
  {
    std::lock_guard<std::mutex> lock(guard_.mutex);
    // Every entry of frameSerial must be a serial below Packets(), since it indexes this list.
    promiseFrame_.assign(packets_.size(), kUnknown);
    for (int frame = 0; frame < static_cast<int>(frameSerial.size()); ++frame)
      promiseFrame_[frameSerial[frame]] = frame;
    promiseSerial_ = std::move(frameSerial);
    promiseKeys_ = std::move(keys);
    // An empty promise, one without keys, or one made after Finish never stands.
    promised_ = !promiseSerial_.empty() && !promiseKeys_.empty() && !finished_;
  }
  guard_.grown.notify_all();
}

bool VideoIndex::Promised() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return promised_;
}

bool VideoIndex::PromiseBroken() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return promiseBroken_;
}

bool VideoIndex::Known(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return (frame >= 0 && frame < FramesLocked()) || PromisedLocked(frame);
}

bool VideoIndex::OnlyPromised(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return frame >= FramesLocked() && PromisedLocked(frame);
}

int VideoIndex::EarlierKey(int key) const {
  // Steps back one key within the list the key belongs to; the first of either list, 0 or
  // kPromisedKey, has none before it.
  return key > 0 && key != kPromisedKey ? key - 1 : kUnknown;
}

void VideoIndex::DropDamagedTail() {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  // Pops the pictures of damaged packets from the end, clearing their packets' frames; then the
  // keys whose picture was dropped go, key 0 excepted.
  while (!frameSerial_.empty() && packets_[frameSerial_.back()].corrupt) {
    serialFrame_[frameSerial_.back()] = kUnknown;
    frameSerial_.pop_back();
  }
  const int frames = FramesLocked();
  keys_.erase(std::remove_if(keys_.begin() + 1, keys_.end(),
                             [frames](const std::pair<int, int>& k) { return k.second >= frames; }),
              keys_.end());
}

void VideoIndex::MarkPatched(int serial) {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  if (std::find(patched_.begin(), patched_.end(), serial) == patched_.end())
    patched_.push_back(serial);
}

void VideoIndex::Finish() {
  if (!packetsFinished_) FinishPackets();
  {
    std::lock_guard<std::mutex> lock(guard_.mutex);
    // True only when the container marked every packet key yet the count kept fewer keys than
    // frames. Example: 100 packets all marked, 10 keys for 100 frames.
    const bool allMarked =
        std::all_of(packets_.begin(), packets_.end(), [](const PacketEntry& p) { return p.key; });
    keyFramesFound_ = allMarked && static_cast<int>(keys_.size()) < FramesLocked();
    finished_ = true;
    // The count is all there is now; a promise of other frames was wrong.
    if (promised_ && static_cast<int>(promiseSerial_.size()) != FramesLocked()) {
      promised_ = false;
      promiseBroken_ = true;
    }
  }
  guard_.grown.notify_all();
}

bool VideoIndex::Finished() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return finished_;
}

bool VideoIndex::WaitForFrame(int frame) const {
  std::unique_lock<std::mutex> lock(guard_.mutex);
  // Returns false only once the count has ended without reaching the frame and no promise covers
  // it.
  guard_.grown.wait(lock,
                    [&] { return finished_ || frame < FramesLocked() || PromisedLocked(frame); });
  return frame < FramesLocked() || PromisedLocked(frame);
}

void VideoIndex::WaitUntilFinished() const {
  std::unique_lock<std::mutex> lock(guard_.mutex);
  guard_.grown.wait(lock, [&] { return finished_; });
}

int VideoIndex::Frames() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return FramesLocked();
}

int VideoIndex::SerialOf(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  // Frames beyond the count are read from the promise, so the frame must be known.
  return frame < FramesLocked() ? frameSerial_[frame] : promiseSerial_[frame];
}

int VideoIndex::FrameOf(int serial) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  if (serial < 0 || serial >= Packets()) return kUnknown;
  if (serialFrame_[serial] != kUnknown || !promised_) return serialFrame_[serial];
  // Beyond the count, the promise; a packet the count has passed without a picture has none.
  const int frame = promiseFrame_[serial];
  return frame >= FramesLocked() ? frame : kUnknown;
}

int VideoIndex::Keys() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return static_cast<int>(keys_.size());
}

int VideoIndex::KeySerial(int key) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return KeyLocked(key).first;
}

int VideoIndex::KeyFrame(int key) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return KeyLocked(key).second;
}

bool VideoIndex::KeyFramesFound() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return keyFramesFound_;
}

int VideoIndex::StartKey(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return StartKeyLocked(frame);
}

// The last key not after the frame's packet whose own picture is not after the frame, in `keys`.
static int LastStartIn(const std::vector<std::pair<int, int>>& keys, int serial, int frame) {
  // Finds the last key whose packet is not after the frame's packet, then steps back past keys
  // whose picture is shown later. Example: keys (0,0), (10,8), (20,19); frame 9 from packet 12
  // gives key 1, but frame 7 from packet 11 steps back to key 0. A packet before every key gives
  // -1, raised to 0.
  auto it = std::upper_bound(keys.begin(), keys.end(), std::make_pair(serial, INT32_MAX));
  int key = static_cast<int>(it - keys.begin()) - 1;
  while (key > 0 && keys[key].second > frame) --key;
  return std::max(key, 0);
}

int VideoIndex::StartKeyLocked(int frame) const {
  // Offsetting by kPromisedKey lets KeyLocked pick the promise's list.
  if (frame >= FramesLocked())
    return kPromisedKey + LastStartIn(promiseKeys_, promiseSerial_[frame], frame);
  return LastStartIn(keys_, frameSerial_[frame], frame);
}

bool VideoIndex::IsKeyFrame(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  // keys_ is ordered by packet, not frame, so every key is checked.
  return std::any_of(keys_.begin(), keys_.end(),
                     [frame](const std::pair<int, int>& k) { return k.second == frame; });
}

bool VideoIndex::IsPatched(int frame) const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  if (frame < 0 || frame >= FramesLocked()) return false;
  const int serial = frameSerial_[frame];
  // Patched packets are compared by serial, from the start key's packet to the frame's own.
  const int start = keys_[StartKeyLocked(frame)].first;
  return std::any_of(patched_.begin(), patched_.end(),
                     [&](int p) { return start <= p && p <= serial; });
}

bool VideoIndex::AnyPatched() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  return !patched_.empty();
}

int VideoIndex::LongestGroup() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  std::vector<int> starts;
  // Each group runs from one key picture to the next, the last to the count. Example: keys at
  // frames 0, 8 and 19 of 30 frames give groups of 8, 11 and 11, so 11.
  for (const auto& k : keys_) starts.push_back(k.second);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  int longest = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const int end = i + 1 < starts.size() ? starts[i + 1] : FramesLocked();
    longest = std::max(longest, end - starts[i]);
  }
  return longest;
}

int VideoIndex::Identify(std::uint64_t print, std::int64_t pos) const {
  // Compares the fingerprint alone, so every packet with it falls in the range.
  auto range = std::equal_range(byPrint_.begin(), byPrint_.end(), std::make_pair(print, 0),
                                [](const auto& a, const auto& b) { return a.first < b.first; });
  if (range.first == range.second) return kUnknown;
  if (range.second - range.first == 1) return range.first->second;
  // Packets of the same bytes: told apart by their position, when it is known and unique.
  int found = kUnknown;
  for (auto it = range.first; it != range.second; ++it) {
    // An unknown position matches nothing; two matches at one position give kUnknown.
    if (pos < 0 || packets_[it->second].pos != pos) continue;
    if (found != kUnknown) return kUnknown;
    found = it->second;
  }
  return found;
}

std::size_t VideoIndex::Bytes() const {
  std::lock_guard<std::mutex> lock(guard_.mutex);
  // Counts reserved capacity of the packet, frame, key and fingerprint lists.
  return packets_.capacity() * sizeof(PacketEntry) +
         (frameSerial_.capacity() + serialFrame_.capacity()) * sizeof(int) +
         keys_.capacity() * sizeof(keys_[0]) + byPrint_.capacity() * sizeof(byPrint_[0]);
}

}  // namespace platform
