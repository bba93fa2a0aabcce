/*
 * Reads a raw camera file's frames with positional reads on a file descriptor. The steps must run
 * in order: OpenFile finds and opens the file and records its size; SetLayout checks the frame
 * geometry and count against that size and stores where frames start and how many bytes each
 * takes; FinishOpen creates the working bitmap and marks the sequence opened. ReadFrame computes a
 * frame's offset, reads its bytes into a reusable buffer and converts them with StoredToBitmap.
 * held_ is the frame in the bitmap (0 for none), and nextFrame_ is the frame whose bytes follow,
 * used to count seeks. Every failure ends in Close.
 */
#include "sequences/rawsequence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <new>

#include "base/filelookup.h"
#include "base/messages.h"
#include "platform/files.h"
#include "sequences/sequences_ids.h"

RawFrameSequence::RawFrameSequence(std::string_view name, Document* document)
    : FrameSequence(document) {
  // Only the name is kept here; nothing is opened until OpenFile.
  fileName = FileName(name);
}

RawFrameSequence::~RawFrameSequence() { Close(); }

// Close may be called repeatedly: with fd_ at -1 nothing is closed. Resetting held_ ensures that
// no frame counts as held afterwards.
void RawFrameSequence::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  stored_ = {};
  held_ = 0;
  nextFrame_ = 0;
}

bool RawFrameSequence::OpenFile() {
  // Closing first drops any earlier descriptor, buffer and frame state before reopening.
  Close();
  std::string path = FindFileOrTell(fileName.Path());
  // An empty path leaves fd_ at -1 (Close set it), which leads to the message below.
  if (!path.empty()) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    Close();
    ErrorMessage(seqid::kRawErrorCaption, seqid::kRawCannotOpen, fileName.Path());
    return false;
  }
  fileSize_ = st.st_size;
  return true;
}

// pread may return fewer bytes than asked, so the loop continues from where it stopped.
// Interrupted calls are retried, and end of file or an error ends it. For example, asking for 1000
// bytes when the file ends 600 bytes after `at` returns 600.
std::size_t RawFrameSequence::ReadUpTo(std::uint8_t* out, std::size_t size, std::int64_t at) const {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        ::pread(fd_, out + done, size - done, static_cast<off_t>(at + static_cast<off_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool RawFrameSequence::ReadAt(std::uint8_t* out, std::size_t size, std::int64_t at) const {
  return ReadUpTo(out, size, at) == size;
}

bool RawFrameSequence::SetLayout(std::int64_t width, std::int64_t height, std::int64_t storedLines,
                                 std::int64_t frames, std::int64_t firstFrame,
                                 std::int64_t headerBytes) {
  // storedLines may be fewer than height; each frame then takes width × storedLines bytes in the
  // file.
  const bool sizeOk = width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide &&
                      storedLines >= 1 && storedLines <= height;
  const std::int64_t storedFrameBytes = sizeOk ? width * storedLines : 0;
  // fsData.frames is 32-bit, so the count must fit in it.
  const bool countOk = frames >= 1 && frames <= std::numeric_limits<std::int32_t>::max();
  // Each factor is bounded (sides by kMaxSide, frames by 2^31), so the products stay in range.
  const bool fits = sizeOk && countOk && storedFrameBytes > 0 && firstFrame >= headerBytes &&
                    firstFrame <= fileSize_ &&
                    frames <= (fileSize_ - firstFrame) / storedFrameBytes;
  if (!fits) {
    ErrorMessage(seqid::kRawErrorCaption, seqid::kRawDamaged, fileName.Path(),
                 static_cast<long long>(frames), static_cast<long long>(width),
                 static_cast<long long>(height), static_cast<long long>(firstFrame),
                 static_cast<long long>(fileSize_));
    // On failure the file is closed, so the sequence is never left half open.
    Close();
    return false;
  }
  fsData.width = static_cast<std::int32_t>(width);
  fsData.height = static_cast<std::int32_t>(height);
  fsData.frames = static_cast<std::int32_t>(frames);
  firstFrame_ = firstFrame;
  storedFrameBytes_ = storedFrameBytes;
  return true;
}

// Only this step marks the sequence opened. An allocation failure in Create counts as an ordinary
// failure and closes the file.
bool RawFrameSequence::FinishOpen() {
  fsData.colours = IsColour() ? FS_Data::kTrueColours : FS_Data::kGreyColours;
  bool created = false;
  try {
    created = frameDib.Create(fsData.width, fsData.height, IsColour() ? 24 : 8);
  } catch (const std::bad_alloc&) {
    created = false;
  }
  if (!created) {
    Close();
    return false;
  }
  held_ = 0;
  // Setting nextFrame_ to 1 means that reading frame 1 first is not counted as a seek.
  nextFrame_ = 1;
  MarkOpened();
  return true;
}

// For example, frame 3 with 307200-byte frames starting at 512 begins at 512 + 2 × 307200 =
// 614912.
std::int64_t RawFrameSequence::FrameStart(int number) const {
  return firstFrame_ + static_cast<std::int64_t>(number - 1) * storedFrameBytes_;
}

const CDIB* RawFrameSequence::ReadFrame(int number, bool force) {
  if (fd_ < 0) return nullptr;
  if (number < 1 || number > fsData.frames) number = 1;
  if (!force && number == held_) return &frameDib;
  // The buffer is kept between reads and resized only when the frame size differs.
  const auto bytes = static_cast<std::size_t>(storedFrameBytes_);
  if (stored_.size() != bytes) {
    try {
      stored_.resize(bytes);
    } catch (const std::bad_alloc&) {
      stored_ = {};
      return nullptr;
    }
  }
  // A read that does not continue from the last one counts as a seek. After frame 4, nextFrame_ is
  // 5, so reading frame 7 counts one.
  if (number != nextFrame_) ++seeks_;
  ++reads_;
  // Until the whole frame is in, the bitmap holds no frame.
  held_ = 0;
  // After a failed read, the next read always counts as a seek.
  nextFrame_ = 0;
  // A file that shrank since it was opened, or cannot be read, gives no image.
  if (!ReadAt(stored_.data(), bytes, FrameStart(number))) return nullptr;
  // If conversion fails, held_ stays 0, so the next request reads again.
  try {
    StoredToBitmap(stored_.data());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  held_ = number;
  nextFrame_ = number + 1;
  return &frameDib;
}
