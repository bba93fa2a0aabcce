#pragma once

// The files one export is about to write into a folder, checked before any of them is written:
// no two of them may be one file (the later would replace the earlier), and files that exist
// already are replaced only when the user says so, asked once for all of them.

#include <string>
#include <vector>

struct ExportTarget {
  std::string path;  // where the export writes it
  std::string what;  // how a message names it, such as the points of "Knee"
};

// True, after a message naming the file, when a target lies outside folder (or is the folder):
// an export writes only into the folder it shows, or a folder below it that a typed name gives.
// Paths compare as the system reads them ("..", "." and doubled "/" resolved, a path ended at
// its first zero byte).
bool ReportOutsideFolder(const std::string& folder, const std::vector<ExportTarget>& targets);

// True, after a message naming both, when two targets are one file, as the writer would write
// them (platform::WriteTargetKey): the same existing file whatever links or spellings of its
// folder lead there, or the same name in the same real folder for a file not there yet, without
// regard to case where the folder's file system does not tell it. A path ends at its first zero
// byte, as the system reads it.
bool ReportSharedName(const std::vector<ExportTarget>& targets);

// Asks "Replace exported files" once, listing the targets that exist already in folder (No, which
// keeps them, the default answer); true when none exists or the user answered Yes.
bool MayReplaceExisting(const std::string& folder, const std::vector<ExportTarget>& targets);

// The three checks in this order: true when the export may write its targets.
bool MayWriteExport(const std::string& folder, const std::vector<ExportTarget>& targets);
