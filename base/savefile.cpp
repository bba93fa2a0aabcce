/*
 * Saves go through the atomic writer, and a failure picks caption and text: permission refusals
 * get their own caption, other writer messages the input/output caption, and an empty message the
 * general text naming the path.
 */
#include "base/savefile.h"

#include "base/messages.h"
#include "platform/files.h"

namespace {

constexpr int kIoErrorTitle = 31050;
constexpr int kCannotBeWritten = 31012;
constexpr int kNoPermissionTitle = 3117;

}  // namespace

bool SaveFile(const std::string& path, std::string_view bytes) {
  platform::WriteFailure failure;
  if (!path.empty() && platform::WriteFileAtomically(path, bytes, failure)) return true;
  ReportFailedWrite(path, failure);
  return false;
}

void ReportFailedWrite(const std::string& path, const std::string& writerError) {
  if (writerError.empty()) {
    ErrorMessage(kIoErrorTitle, kCannotBeWritten, path);
  } else {
    ShowErrorMessage(std::string(platform::LoadString(kIoErrorTitle)), writerError);
  }
}

void ReportFailedWrite(const std::string& path, const platform::WriteFailure& failure) {
  // A permission refusal that carries no message falls back to the input/output report.
  if (!failure.noPermission || failure.message.empty())
    return ReportFailedWrite(path, failure.message);
  ShowErrorMessage(std::string(platform::LoadString(kNoPermissionTitle)), failure.message);
}
