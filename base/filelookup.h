#pragma once

// Opening a file named in a study: the name as written, else the one file that matches it in
// other letter case, encoding or without the blanks and dots it ends in
// (platform::FindFileIgnoringCase). Where several files match, none is taken: a guess could
// open another take of the trial or another camera's video without a word.

#include <string>

// The path of the file to open for path, or empty when there is none. When several files
// match, the user is first told the name and every file that matches ("Several files of this
// name", 3130/3131), and none is taken: the caller goes on as for a file not found.
std::string FindFileOrTell(const std::string& path);
