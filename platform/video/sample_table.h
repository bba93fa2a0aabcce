#pragma once

// The samples an MP4 or MOV file's tables declare, counted from the boxes alone before the
// demuxer builds its index of them.
//
// A sample table is compact: one constant size, one run of chunks and one run of durations can
// declare four thousand million samples in a few dozen bytes, all of them over the same bytes of
// the file. The demuxer and the reader's own index then hold an entry for each, which a file of
// a megabyte can make gigabytes. A sample of any real stream takes at least one byte of the file
// of its own, so a file whose tables declare more samples than it has bytes is refused before
// anything is allocated for them; every other file costs the opening time and memory in
// proportion to its bytes.
//
// The demuxer also makes room at once for as many entries as each of the other tables of the
// movie declares (times, chunks, key frames, edits); a table is read from its own bytes, so the
// entries it declares cannot need more bytes than the file has.
//
// Only the counts are read (`stsz`, `stz2` in the sample tables of the movie, `trun` in the
// fragments, and the entry counts of the tables), by walking the boxes' headers: the walk reads a
// few bytes a box and skips the media data.

#include <cstdint>
#include <string>

namespace platform {

struct DeclaredSamples {
  bool isoFile = false;         // the file is made of ISO boxes (MP4, MOV, 3GP ...)
  std::int64_t samples = 0;     // samples its tables declare, every track and fragment together
  std::int64_t tableBytes = 0;  // the bytes the entries the other tables declare take, together
  std::int64_t fileBytes = 0;   // the file's size

  // Whether the samples can each have a byte of the file of their own.
  bool SamplesFit() const { return !isoFile || samples <= fileBytes; }
  // Whether the tables' entries fit in the file.
  bool TablesFit() const { return !isoFile || tableBytes <= fileBytes; }
  bool Fit() const { return SamplesFit() && TablesFit(); }
};

// Counts the samples the tables of the file at `path` declare; isoFile is false for a file that
// does not begin with a box of an ISO file (and for one that cannot be read).
DeclaredSamples CountDeclaredSamples(const std::string& path);

}  // namespace platform
