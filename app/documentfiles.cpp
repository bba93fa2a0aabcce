/*
 * Decides whether a document's calibration data files and its document file need writing, writes
 * them, and asks about them on closing. DocumentFileRecordOf builds the record that change
 * detection and saving both compare against. NoteDocumentFileRead stores that record and a
 * snapshot of the file as the baseline, and a successful SaveDocumentFile replaces the held
 * record. SaveDocumentFiles writes the calibrations before the document file. A No on closing is
 * stored as the files' state at that moment, so DocumentFilesToAsk stays false until that state
 * changes.
 */
#include "app/documentfiles.h"

#include <utility>

#include "app/resource.h"
#include "base/messages.h"
#include "calibration/calibrat.h"
#include "platform/files.h"
#include "platform/message_service.h"
#include "sequences/framesequence.h"

namespace {

constexpr int kUnsavedTitle = 31107, kUnsavedQuestion = 31108;
constexpr int kUnreadTitle = 31295, kUnreadText = 31296;

// A function-local static, so one asker is shared by every document and exists from first use; it
// stays empty until SetCalibrationFileAsker installs one.
CalibrationFileAsker& Asker() {
  static CalibrationFileAsker asker;
  return asker;
}

// Names the calibration data file of a camera that has none; false when no name was given.
bool EnsureCalibrationFileName(FrameSequence& camera, int number) {
  // The flag alone is not enough: a camera is only taken as named when its calibration file name
  // is also not null.
  if (camera.Has(kFlagCalibrationFile) && !camera.calibrationFile.IsNull()) return true;
  // The suggestion is the sequence's own path with its extension set to "cdc".
  FileName suggestion = camera.fileName;
  suggestion.SetExtension("cdc");
  // An empty std::function tests false, so without an installed asker no dialog is shown and the
  // camera counts as unnamed.
  std::optional<std::string> name = Asker() ? Asker()(number, suggestion.Path()) : std::nullopt;
  // Cancel and an empty answer both leave the camera's name and flag untouched.
  if (!name || name->empty()) return false;
  // Only the name: the record is what is to be written, whatever a file of that name holds.
  camera.calibrationFile = FileName(*name);
  camera.SetFlag(kFlagCalibrationFile, true);
  return true;
}

}  // namespace

// One sequence name and one calibration name per camera, in camera order; a camera without the
// flag gets a null FileName so both lists stay index-aligned.
DocumentFileRecord DocumentFileRecordOf(const Resource& document) {
  DocumentFileRecord record;
  record.description = document.Caption();
  for (int i = 0; i < document.SequenceCount(); ++i) {
    const FrameSequence& s = *document.Sequence(i);
    record.sequences.push_back(s.fileName);
    record.calibrationData.push_back(s.Has(kFlagCalibrationFile) ? s.calibrationFile : FileName());
  }
  return record;
}

// A null name means the document was never named; otherwise the file must exist on disk now.
bool HasDocumentFile(const Resource& document) {
  return !document.DocumentName().IsNull() && platform::FileExists(document.DocumentName().Path());
}

// Stops at the first camera whose calibration differs from its data file.
bool CalibrationsChanged(const Resource& document) {
  for (int i = 0; i < document.SequenceCount(); ++i)
    if (document.Sequence(i)->CalibrationDataChanged()) return true;
  return false;
}

// Without a document file there is nothing on disk to differ from, so the answer is false.
bool DocumentFileChanged(const Resource& document) {
  if (!HasDocumentFile(document)) return false;
  const Resource::DocumentFileState& saved = document.SavedDocumentFile();
  // Changed when the snapshot from the last read or write does not match the file at the current
  // name, or when the record built now differs from the one held then.
  return !saved.onDisk.IsOf(document.DocumentName().Path()) ||
         saved.held != DocumentFileRecordOf(document);
}

void NoteDocumentFileRead(Resource& document) {
  Resource::DocumentFileState& saved = document.SavedDocumentFile();
  saved.held = DocumentFileRecordOf(document);
  // With no name, the snapshot is cleared, so nothing on disk matches it.
  if (document.DocumentName().IsNull())
    saved.onDisk.Clear();
  else
    saved.onDisk.Take(document.DocumentName().Path());
}

void ReportUnreadCalibrations(const Resource& document) {
  if (document.UnreadCalibrations().empty()) return;
  std::string list;
  // Each unread path is placed on its own line; all of them go into one message with the
  // document's path.
  for (const FileName& file : document.UnreadCalibrations()) list += file.Path() + "\n";
  ErrorMessage(kUnreadTitle, kUnreadText, document.DocumentName().Path(), list);
}

FileSave SaveDocumentFile(Resource& document) {
  // An existing document file that would say what it says is left alone, comments and all.
  if (HasDocumentFile(document) && !DocumentFileChanged(document)) return FileSave::kWritten;
  Resource::DocumentFileState& saved = document.SavedDocumentFile();
  const DocumentFileRecord record = DocumentFileRecordOf(document);
  const FileSave result = WriteDocumentFile(document.DocumentName(), record, saved.onDisk);
  // The held record is replaced only on kWritten, so after a failed or declined write the document
  // still compares as changed and a later save tries again.
  if (result == FileSave::kWritten) saved.held = record;
  return result;
}

// Any result other than kWritten is false, including one where the file was not overwritten at the
// user's choice.
bool WriteDocumentFile(Resource& document) {
  return SaveDocumentFile(document) == FileSave::kWritten;
}

// std::exchange installs the new asker and hands back the old one, so a caller can put it back
// afterwards.
CalibrationFileAsker SetCalibrationFileAsker(CalibrationFileAsker asker) {
  return std::exchange(Asker(), std::move(asker));
}

bool SaveDocumentFiles(Resource& document) {
  // Another program's version kept at the user's choice is no failure: the user decided.
  bool all = true;
  // Cameras are numbered from 1 for the asker: the first camera is asked about as number 1.
  for (int i = 0; i < document.SequenceCount(); ++i) {
    FrameSequence& camera = *document.Sequence(i);
    // Unchanged calibrations are skipped and never trigger a name request.
    if (!camera.CalibrationDataChanged()) continue;
    // A refused name or a failed write only clears the result; the loop goes on, so the later
    // cameras are still written.
    if (!EnsureCalibrationFileName(camera, i + 1) ||
        camera.WriteCalibrationFile() == FileSave::kFailed)
      all = false;
  }
  // After the calibrations, so that it names the data files they were written to.
  if (DocumentFileChanged(document) && SaveDocumentFile(document) == FileSave::kFailed) all = false;
  return all;
}

namespace {

// Each camera's calibration text plus the document file record, as a save would write them now;
// equality with this is what keeps a No in force.
Resource::DeclinedFiles FilesAsTheyStand(const Resource& document) {
  Resource::DeclinedFiles files;
  for (int i = 0; i < document.SequenceCount(); ++i)
    files.calibrations.push_back(document.Sequence(i)->CalibrationDataText());
  files.documentFile = DocumentFileRecordOf(document);
  return files;
}

}  // namespace

bool DocumentFilesToAsk(const Resource& document) {
  // With nothing changed, no question is asked, even if an older No is stored.
  if (!CalibrationsChanged(document) && !DocumentFileChanged(document)) return false;
  const std::optional<Resource::DeclinedFiles>& declined = document.DeclinedDocumentFiles();
  // A stored No counts only for exactly this state: after it, a further edit to one calibration
  // makes the texts differ, and the question comes back.
  return !declined || *declined != FilesAsTheyStand(document);
}

// True means the document may close.
bool AskSaveDocumentFiles(Resource& document) {
  if (!DocumentFilesToAsk(document)) return true;
  // The caption names the document in the question.
  switch (QuestionMessage(kUnsavedTitle, kUnsavedQuestion, document.Caption())) {
    case platform::kIdYes:
      return SaveDocumentFiles(document);
    case platform::kIdNo:
      // The answer holds: nothing writes these changes unless the user saves them himself.
      document.DeclinedDocumentFiles() = FilesAsTheyStand(document);
      return true;
    // Cancel, or any answer other than Yes or No, keeps the document open.
    default:
      return false;
  }
}
