#pragma once
// The default applications of file types, kept in the freedesktop.org MIME application files.
// An application is a desktop file id ("zorvat.desktop"). An extension item (".bld") stands for
// the MIME type the shared MIME database gives it; a MIME type item stands for itself.
// The current default is what the mimeapps.list lookup order gives (as `xdg-mime query default`
// finds it): the first installed application listed in the first list that names the type,
// else the installed application that lists the type with the highest InitialPreference.
// Setting a default writes one mimeapps.list, that of the scope, keeping its other lines, and
// only where the change takes effect: a list read before it that names another application, or a
// list without write permission, leaves every line as it was.
#include "installer/mime_database.h"
#include "installer/xdg_paths.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrelink {

// Numbered as the installer's association types.
enum class AssocType { kExtension = 0, kMimeType = 3 };

// What setting a default did to the type's line in the scope's list.
struct DefaultChange {
  bool written = false;               // the line changed
  std::optional<std::string> former;  // its value before; nothing when there was no line
};

class AssociationStore {
 public:
  AssociationStore(XdgPaths paths, std::vector<std::string> desktopNames);

  // Result codes: installer/result_codes.h. A failing call leaves its reason in words in
  // failureReason().
  // The current default; with `without`, the one the desktop would choose if that application
  // were not installed.
  int QueryCurrentDefault(std::string_view item, AssocType type, std::string* app,
                          std::string_view without = {}) const;
  // Puts app first in the type's line, keeping the applications listed after it.
  int SetAppAsDefault(std::string_view app, std::string_view item, AssocType type,
                      DefaultChange* change = nullptr);
  // Makes `app` the default of every MIME type its desktop file lists; kErrShadowed when some of
  // them could not be set.
  int SetAppAsDefaultAll(std::string_view app);
  // Gives the type's line back after `app` was set as its default over `former` (nothing: there
  // was no line). A line still as the setting left it gets `former` again; one the user has
  // edited since keeps the edit. Either way app's entry is taken out, and a line left without
  // applications is removed; a list left empty is deleted.
  int RestoreDefault(std::string_view app, std::string_view item, AssocType type,
                     const std::optional<std::string>& former);

  const XdgPaths& paths() const { return paths_; }
  std::string WriteFile() const;
  const std::string& failureReason() const { return reason_; }

 private:
  struct Lookup {
    std::string app;
    std::string list;  // the list that names it; empty when chosen among the installed ones
  };
  struct ListText {
    std::string text;
    mode_t mode = 0;
    bool exists = false;
  };

  int MimeTypeOf(std::string_view item, AssocType type, std::string* mimeType) const;
  // The default in lookup order, reading `writeText` in place of the scope's list when given.
  std::optional<Lookup> Effective(std::string_view mimeType, std::string_view without,
                                  const std::string* writeText) const;
  int SetDefaults(std::string_view app, const std::vector<std::string>& mimeTypes,
                  std::vector<DefaultChange>* changes);
  int ReadWritableList(ListText* list) const;
  int StoreList(const ListText& list, std::string_view text);
  std::vector<std::string> ListFilesInLookupOrder() const;
  int Fail(int code, std::string reason) const;

  XdgPaths paths_;
  std::vector<std::string> desktopNames_;
  MimeDatabase database_;
  mutable std::string reason_;
};

// True for a text that may stand as a desktop id, extension or MIME type in a mimeapps.list
// line or a property name: not empty, no control characters, none of "/=;[]" (a MIME type has
// exactly one "/"), no blanks at either end.
bool IsSafeName(std::string_view name, AssocType kind);
bool IsSafeAppId(std::string_view app);

}  // namespace ostrelink
