// A file still opens, counted whole, when the system refuses the count its thread (too many
// threads, no memory for a stack): the refusal used to leave the opening by an exception nothing
// caught, which ended the program with the user's unsaved work.
//
// The refusal is made by standing in for the system's thread creation in this test program; a
// sanitizer's runtime stands in for it already, so there the test is skipped.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video/video_file.h"
#include "video_clips.h"
#include "video_reference.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORVAT_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORVAT_TEST_SANITIZED 1
#endif

namespace {
std::atomic<bool> refuseThreads{false};
std::atomic<int> refused{0};
}  // namespace

#ifndef ZORVAT_TEST_SANITIZED
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  if (refuseThreads) {
    ++refused;
    return EAGAIN;
  }
  return real(thread, attributes, start, argument);
}
#endif

namespace {

using platform::VideoError;
using platform::VideoFile;
using platform::VideoPicture;

TEST(VideoNoThreadTest, AFileOpensCountedWholeWhenItsCountGetsNoThread) {
#ifdef ZORVAT_TEST_SANITIZED
  GTEST_SKIP() << "the sanitizer's runtime makes the threads";
#endif
  SKIP_WITHOUT_FFMPEG();
  seqtest::TempDir dir;
  const std::string clip = videotest::MakeClip(dir, "b.mp4", "-c:v libx264 -bf 2 -g 10", 40);
  ASSERT_FALSE(clip.empty());
  const std::vector<std::uint64_t> plain = videotest::SequentialHashes(clip);
  ASSERT_EQ(plain.size(), 40u);

  VideoFile video;
  video.SetDecoderThreads(1);  // the decoders make no threads of their own
  refused = 0;
  refuseThreads = true;
  const VideoError opened = video.Open(clip, VideoFile::Indexing::kInBackground);
  refuseThreads = false;
  ASSERT_EQ(opened, VideoError::kNone);
  EXPECT_GT(refused, 0) << "no thread was refused: the test shows nothing";
  EXPECT_TRUE(video.IndexComplete()) << "counted whole as it opened";
  EXPECT_EQ(video.Info().frames, 40);
  VideoPicture picture;
  for (const int n : {39, 5, 20}) {
    ASSERT_TRUE(video.ReadFrame(n, picture)) << n;
    EXPECT_EQ(videotest::HashPicture(picture), plain[n]) << n;
  }
}

}  // namespace
