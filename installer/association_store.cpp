/*
 * Reads and changes the default handlers of MIME types kept in freedesktop mimeapps.list files.
 * Public calls check their names, and an extension item becomes a MIME type through the MIME
 * database. A query walks the list files in lookup order and falls back to the installed desktop
 * files' InitialPreference. A change goes through ReadWritableList, an in-memory edit that
 * Effective tests against every other list, then one StoreList. A failing call returns a result
 * code and leaves its words in the mutable reason_; a later success does not clear them.
 */
#include "installer/association_store.h"

#include "installer/file_util.h"
#include "installer/mimeapps.h"
#include "installer/result_codes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ostrelink {
namespace {

constexpr const char* kListName = "mimeapps.list";
constexpr mode_t kNewListMode = 0644;
constexpr mode_t kAnyWrite = 0222;
constexpr const char* kNothingChanged = "; nothing was changed";

// Rejects empty text, a space at either end, any control byte below 0x20 or DEL, and any byte in
// `forbidden`. Bytes of 0x80 and above pass, so UTF-8 names are accepted; with "/=;[]", "bld"
// passes and " bld" fails.
bool HasOnlySafeCharacters(std::string_view text, std::string_view forbidden) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    if (forbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

// Exact string match against the MimeType entries of the desktop file.
bool Lists(const DesktopApp& app, std::string_view mimeType) {
  return std::find(app.mimeTypes.begin(), app.mimeTypes.end(), mimeType) != app.mimeTypes.end();
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// An extension arrives here without its dot. A MIME type needs exactly one slash with text on both
// sides and no blank anywhere: "text/plain" passes, while "text/" and "a/b/c" fail.
bool IsSafeName(std::string_view name, AssocType kind) {
  if (kind == AssocType::kExtension) return HasOnlySafeCharacters(name, "/=;[]");
  const size_t slash = name.find('/');
  return slash != std::string_view::npos && slash > 0 && slash + 1 < name.size() &&
         name.find('/', slash + 1) == std::string_view::npos &&
         HasOnlySafeCharacters(name, "=;[] \t");
}

bool IsSafeAppId(std::string_view app) { return HasOnlySafeCharacters(app, "/=;[]"); }

// database_ is built from paths_.dataDirs after paths_ has been moved in, which works because
// paths_ is declared before database_ and members are initialised in declaration order.
AssociationStore::AssociationStore(XdgPaths paths, std::vector<std::string> desktopNames)
    : paths_(std::move(paths)),
      desktopNames_(std::move(desktopNames)),
      database_(paths_.dataDirs) {}

std::string AssociationStore::WriteFile() const { return paths_.writeConfigDir + "/" + kListName; }

// Returns the code unchanged, so callers can write `return Fail(...)`. It is const because reason_
// is mutable, which lets const queries report their failures.
int AssociationStore::Fail(int code, std::string reason) const {
  reason_ = std::move(reason);
  return code;
}

int AssociationStore::MimeTypeOf(std::string_view item, AssocType type,
                                 std::string* mimeType) const {
  if (type == AssocType::kMimeType) {
    if (!IsSafeName(item, type)) return Fail(kErrInvalidName, Quoted(item) + " is no MIME type");
    *mimeType = std::string(item);
    return kOk;
  }
  // An extension item needs a leading dot and at least one more character, and everything after
  // the dot must pass the name check: ".bld" goes on to the database, while "." and "bld" give
  // kErrInvalidName.
  if (item.size() < 2 || item[0] != '.' || !IsSafeName(item.substr(1), type)) {
    return Fail(kErrInvalidName, Quoted(item) + " is no file extension");
  }
  // The item is looked up with its dot kept.
  const std::optional<std::string> found = database_.MimeTypeOfExtension(item);
  if (!found) {
    return Fail(kErrNoAssociation,
                "the MIME database knows no type of files ending in " + std::string(item));
  }
  *mimeType = *found;
  return kOk;
}

// Each folder puts one "<desktop>-mimeapps.list" per desktop name, in desktopNames_ order, before
// its plain list, and config folders come before the applications folders of the data dirs. For
// configDirs {A}, dataDirs {D} and desktops {X} the order is A/X-mimeapps.list, A/mimeapps.list,
// D/applications/X-mimeapps.list, D/applications/mimeapps.list.
std::vector<std::string> AssociationStore::ListFilesInLookupOrder() const {
  std::vector<std::string> files;
  auto addFolder = [&](const std::string& dir) {
    for (const std::string& desktop : desktopNames_) {
      files.push_back(dir + "/" + desktop + "-" + kListName);
    }
    files.push_back(dir + "/" + kListName);
  };
  for (const std::string& dir : paths_.configDirs) addFolder(dir);
  for (const std::string& dir : paths_.dataDirs) addFolder(dir + "/applications");
  return files;
}

// A list that cannot be read is skipped. A list that names the type but only uninstalled or
// excluded applications does not stop the walk, so the first installed application found across
// the lists wins.
std::optional<AssociationStore::Lookup> AssociationStore::Effective(
    std::string_view mimeType, std::string_view without, const std::string* writeText) const {
  const std::string writeFile = WriteFile();
  for (const std::string& file : ListFilesInLookupOrder()) {
    std::string read;
    const std::string* text = &read;
    // The pending text stands in for the scope's list even when that file does not exist yet, so
    // SetDefaults can see the effect of an edit before writing it.
    if (writeText && file == writeFile) {
      text = writeText;
    } else if (ReadWholeFile(file, &read) != 0) {
      continue;
    }
    for (const std::string& listed : ListedDefaults(*text, mimeType)) {
      if (listed != without && database_.FindApp(listed)) return Lookup{listed, file};
    }
  }
  // Fallback among installed applications that list the type: the strict ">" keeps the earliest
  // one on a tie, so InstalledApps order breaks ties. Lookup.list stays empty to mark this case.
  const DesktopApp* best = nullptr;
  for (const DesktopApp& candidate : database_.InstalledApps()) {
    if (candidate.id != without && Lists(candidate, mimeType) &&
        (!best || candidate.initialPreference > best->initialPreference)) {
      best = &candidate;
    }
  }
  if (!best) return std::nullopt;
  return Lookup{best->id, {}};
}

int AssociationStore::QueryCurrentDefault(std::string_view item, AssocType type, std::string* app,
                                          std::string_view without) const {
  std::string mimeType;
  if (const int rc = MimeTypeOf(item, type, &mimeType); rc != kOk) return rc;
  const std::optional<Lookup> found = Effective(mimeType, without, nullptr);
  if (!found) return Fail(kErrNoAssociation, "no installed application opens " + mimeType);
  *app = found->app;
  return kOk;
}

// *change is filled only on kOk, which SetDefaults returns only after pushing one entry for the
// single type, so front() exists; on kErrShadowed or any earlier failure the caller's value is
// left untouched.
int AssociationStore::SetAppAsDefault(std::string_view app, std::string_view item, AssocType type,
                                      DefaultChange* change) {
  if (!IsSafeAppId(app)) return Fail(kErrInvalidName, Quoted(app) + " is no application id");
  std::string mimeType;
  if (const int rc = MimeTypeOf(item, type, &mimeType); rc != kOk) return rc;
  std::vector<DefaultChange> changes;
  const int rc = SetDefaults(app, {mimeType}, &changes);
  if (change && rc == kOk) *change = changes.front();
  return rc;
}

// MIME types in the desktop file that fail IsSafeName are dropped without a message. A missing
// desktop file is passed to SetDefaults only so that it sets the not-installed code and reason.
int AssociationStore::SetAppAsDefaultAll(std::string_view app) {
  if (!IsSafeAppId(app)) return Fail(kErrInvalidName, Quoted(app) + " is no application id");
  const DesktopApp* desktop = database_.FindApp(app);
  if (!desktop) return SetDefaults(app, {}, nullptr);  // reports the missing desktop file
  std::vector<std::string> mimeTypes;
  for (const std::string& mimeType : desktop->mimeTypes) {
    if (IsSafeName(mimeType, AssocType::kMimeType)) mimeTypes.push_back(mimeType);
  }
  std::vector<DefaultChange> changes;
  return SetDefaults(app, mimeTypes, &changes);
}

// Every type is edited in one in-memory copy, and the list is written at most once, at the end. A
// type whose edit would not take effect still gets a DefaultChange with written false; the result
// becomes kErrShadowed, and the later types are still processed. `changes` must be non-null
// whenever mimeTypes is non-empty.
int AssociationStore::SetDefaults(std::string_view app, const std::vector<std::string>& mimeTypes,
                                  std::vector<DefaultChange>* changes) {
  if (!database_.FindApp(app)) {
    std::string folders;
    for (const std::string& dir : paths_.dataDirs) folders += " " + dir + "/applications";
    return Fail(kErrAppNotInstalled, std::string(app) + " is not installed: no desktop file of " +
                                         "that id in" + folders);
  }
  // Reached with no types only through SetAppAsDefaultAll; the installed check above has already
  // run, and nothing is read or written.
  if (mimeTypes.empty()) return kOk;
  ListText list;
  if (const int rc = ReadWritableList(&list); rc != kOk) return rc;
  std::string text = list.text;
  int result = kOk;
  for (const std::string& mimeType : mimeTypes) {
    DefaultChange change;
    change.former = DefaultValue(text, mimeType);
    std::string next = WithDefaultValue(text, mimeType, ValueWithFirst(change.former, app));
    // Written only where it takes effect: a list read first that names another application
    // would leave the user's line changed for nothing, and nothing recorded to give it back.
    const std::optional<Lookup> after = Effective(mimeType, {}, &next);
    if (!after || after->app != app) {
      result =
          Fail(kErrShadowed, (after ? after->list + " names " + after->app : "no list") + " for " +
                                 mimeType + " and is read before " + WriteFile() + kNothingChanged);
    } else {
      // False when app already led the line, as in a repair, in which case the text stays the
      // same.
      change.written = next != text;
      text = std::move(next);
    }
    changes->push_back(std::move(change));
  }
  // A successful store keeps an earlier kErrShadowed as the result, but a failed store replaces
  // it.
  if (text != list.text) {
    if (const int rc = StoreList(list, text); rc != kOk) return rc;
  }
  return result;
}

// When the line still equals what setting app over `former` produced, `former` comes back with app
// taken out. When the user has edited it, the edit is kept minus app, and if that leaves nothing
// it falls back to `former` without app. A nullopt target removes the line.
int AssociationStore::RestoreDefault(std::string_view app, std::string_view item, AssocType type,
                                     const std::optional<std::string>& former) {
  if (!IsSafeAppId(app)) return Fail(kErrInvalidName, Quoted(app) + " is no application id");
  std::string mimeType;
  if (const int rc = MimeTypeOf(item, type, &mimeType); rc != kOk) return rc;
  ListText list;
  if (const int rc = ReadWritableList(&list); rc != kOk) return rc;
  const std::optional<std::string> current = DefaultValue(list.text, mimeType);
  if (!current) return kOk;  // the user removed the line: nothing of the program left in it
  const std::optional<std::string> remaining = ValueWithout(*current, app);
  const bool asSet = *current == ValueWithFirst(former, app);
  const std::optional<std::string> target =
      asSet || !remaining ? (former ? ValueWithout(*former, app) : std::nullopt) : remaining;
  const std::string text = WithDefaultValue(list.text, mimeType, target);
  // Unchanged text skips the write, so running the restore a second time changes nothing.
  if (text == list.text) return kOk;
  return StoreList(list, text);
}

// A missing list is no error: it gives empty text, mode 0644 and exists false, so StoreList will
// create the folders. Any other stat failure is returned as negative errno.
int AssociationStore::ReadWritableList(ListText* list) const {
  const std::string path = WriteFile();
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) return Fail(-errno, path + ": " + std::strerror(errno));
    list->mode = kNewListMode;
    return kOk;
  }
  // A list without write permission is the owner's way of saying "leave it alone"; root, who
  // may write anyway, is held to it too.
  if (access(path.c_str(), W_OK) != 0 || (info.st_mode & kAnyWrite) == 0) {
    return Fail(-EACCES, path + " is read-only" + kNothingChanged);
  }
  if (const int rc = ReadWholeFile(path, &list->text); rc != 0) {
    return Fail(rc, path + ": " + std::strerror(-rc));
  }
  // The full permission bits are kept so that the rewrite gives the file the same mode.
  list->mode = info.st_mode & 07777;
  list->exists = true;
  return kOk;
}

// An empty result deletes the list only if it existed and lstat shows a regular file; a symlink or
// any other kind of file is rewritten with empty text instead. A new list first gets
// writeConfigDir created with folderMode.
int AssociationStore::StoreList(const ListText& list, std::string_view text) {
  const std::string path = WriteFile();
  int rc = 0;
  struct stat info;
  if (text.empty() && list.exists && lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
    // A list left with nothing once the program's lines are out goes; a linked one is emptied.
    rc = unlink(path.c_str()) == 0 ? 0 : -errno;
  } else {
    std::vector<std::string> created;
    if (!list.exists) rc = MakeFolders(paths_.writeConfigDir, paths_.folderMode, &created);
    if (rc == 0) rc = ReplaceFile(path, text, list.mode);
  }
  // rc holds a negative errno here, so its words come from strerror(-rc).
  return rc == 0 ? kOk : Fail(rc, path + ": " + std::strerror(-rc));
}

}  // namespace ostrelink
