// A save of the object sequences over a 64 MiB object-sequence file the document never read: the
// user is asked once (Yes), and the file is read at most twice, once for the check and the
// question's summary, once to see whether it changed while the question was open. Beside it, the
// same save where no file is in the way. Each benchmark checks its own result and reports the
// reads of the replaced file.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "common/question_service.h"
#include "common/read_counter.h"
#include "common/temp_dir.h"
#include "common/test_document.h"
#include "objects/osfile.h"
#include "objects/subobjseq.h"
#include "objects_test_util.h"
#include "platform/files.h"

namespace {

constexpr std::size_t kFileBytes = std::size_t{64} << 20;

// An object-sequence file of at least kFileBytes: one sequence with a point in every frame of as
// many frames as it takes.
std::string LargeFile() {
  osfile::FileRecord file;
  osfile::SubRecord sub;
  sub.number = 0;
  sub.res = osfile::ResRecord{"Marker", 0x101, 25205, 31, 31, osfile::ColorRecord{7, 7, 7, 0xFF}};
  std::string bytes;
  for (auto frames = static_cast<std::uint32_t>(kFileBytes / 24);; frames += frames / 16) {
    sub.points.clear();
    for (std::uint32_t f = 1; f <= frames; ++f)
      sub.points.push_back({f, static_cast<float>(f % 640), static_cast<float>(f % 480), 0});
    sub.lastIndex = static_cast<int>(frames);
    file.sequences = {sub};
    bytes = osfile::Encode(file);
    if (bytes.size() >= kFileBytes) return bytes;
  }
}

// Saves a new document of one video with one point; the file at walk.OS (when given) is in the
// way. False when the save did not go as the user chose.
bool SaveOver(const testutil::TempDir& dir, const std::string* inTheWay, int& reads) {
  const std::string path = dir.File("walk.OS");
  if (inTheWay && !platform::WriteFileAtomically(path, *inTheWay)) return false;
  testutil::QuestionService questions;
  questions.answers = {platform::kIdYes};
  TestDocument doc(FileName(dir.File("project.rsc")));
  auto* video = new TestVideo(dir.File("walk.avi"), 320, 240, 30);
  doc.AddFrameSequence(video);
  ResObjectSequence* s = doc.ObjectSequences()->NewSequence(seqflag::kNewSequence);
  objdoc::SubsOf(*video).Find(s->number)->AddPoint(1, 2, 3);
  testutil::ReadCounter counter(path);
  const bool saved = doc.ObjectSequences()->SaveAll();
  reads = counter.Reads();
  return saved && questions.Questions() == (inTheWay ? 1 : 0) &&
         std::filesystem::file_size(path) < kFileBytes;
}

void BM_SaveOverNeverReadFile(benchmark::State& state) {
  const std::string large = LargeFile();
  const testutil::TempDir dir("zorvat_os_save");
  int reads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir.File("walk.OS"));
    state.ResumeTiming();
    // The file is put in the way inside the timing too; the plain save below pays the same.
    if (!SaveOver(dir, &large, reads)) {
      state.SkipWithError("the save did not replace the file after one question");
      return;
    }
    if (reads > 2) {
      state.SkipWithError("the save read the file it replaces more than twice");
      return;
    }
  }
  state.counters["reads"] = reads;
  state.counters["MiB"] = static_cast<double>(large.size()) / (1 << 20);
}
BENCHMARK(BM_SaveOverNeverReadFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same work without the question: the large file written beside, not in the way.
void BM_SaveWithNothingInTheWay(benchmark::State& state) {
  const std::string large = LargeFile();
  const testutil::TempDir dir("zorvat_os_save_plain");
  int reads = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(dir.File("walk.OS"));
    state.ResumeTiming();
    if (!platform::WriteFileAtomically(dir.File("beside.OS"), large) ||
        !SaveOver(dir, nullptr, reads)) {
      state.SkipWithError("the save failed");
      return;
    }
  }
}
BENCHMARK(BM_SaveWithNothingInTheWay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
