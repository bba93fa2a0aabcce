#pragma once

// A frame file checked against its description when it is opened. Frame n is found only by its
// offset, so a description whose size, colour space or frame count does not fit the file (a typo
// in the size, one frame of another size, a frame missing, "RGB " read as grey) shows every
// frame, or every frame after the stray one, wrong while nothing looks amiss. The sequence is
// still read as the description says; the user is told once, in one message.

#include <cstdint>
#include <string>

#include "sequences/fsdata.h"

// The warning's text, empty when the frame file and its description agree. data is the
// description as ReadDSC read it (frames: its FRAMES entry), fileBytes the frame file's size.
// The text names both files, what the description says, what the file holds and what the program
// reads, and each disagreement found:
// - bytes beyond the whole frames of the described size and colour space;
// - a FRAMES entry that differs from the number of whole frames the file holds;
// - a number entry whose text is not wholly a number ("29,97", of which 29 was read).
std::string FrameFileDisagreement(const std::string& framePath, DSCParser& description,
                                  const FS_Data& data, std::int64_t fileBytes);

// Shows the warning above when there is one. True when it was shown.
bool WarnOfFrameFileDisagreement(const std::string& framePath, DSCParser& description,
                                 const FS_Data& data, std::int64_t fileBytes);
