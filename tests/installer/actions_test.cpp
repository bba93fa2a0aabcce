// The five installer actions end to end on a temporary XDG tree: the program's desktop file is
// installed for the user, other applications and lists come from fixtures/.
#include "installer/backup.h"
#include "installer/memory_session.h"
#include "installer/ostrelink.h"
#include "xdg_tree.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace ostrelink {
namespace {

using test::Exists;
using test::ReadText;
using test::WriteText;

constexpr const char* kApp = "zorvat.desktop";
constexpr const char* kProductCode = "{5A0E-ZORVAT}";
// Two extensions and one MIME type, as the package passes them.
const std::string kEntry = std::string(kApp) + "\x02" + "bld\x04" + "dsc\x03" +
                           "application/x-zorvat-vraw\x04" + "application/x-zorvat-object-sequence";

std::string BackupFileIn(const std::string& stateHome) {
  return stateHome + "/Vantorel/Pakmerion/Default Programs/" + kProductCode;
}

constexpr const char* kUserList =
    "# my own settings\n"
    "[Default Applications]\n"
    "text/x-zorvat-description=texteditor.desktop\n"
    "application/x-zorvat-vraw=acme-rawtool.desktop\n";

class Actions : public test::XdgTree {
 protected:
  void SetUp() override {
    XdgTree::SetUp();
    InstallProgramDesktopFile();
    WriteText(UserList(), kUserList);
  }

  std::string BackupFile() const { return BackupFileIn(stateHome_); }

  // GetAllOldDefaults then SetDefaultCustom on one session, as the package runs them.
  void Install(MemorySession& session) {
    session.properties["ProductCode"] = kProductCode;
    session.properties["CustomActionData"] = kEntry;
    EXPECT_EQ(GetAllOldDefaults(session.get()), 0u);
    EXPECT_EQ(SetDefaultCustom(session.get()), 0u);
  }

  std::vector<std::string> Restore() {
    MemorySession session;
    session.properties["ProductCode"] = kProductCode;
    EXPECT_EQ(RestoreDefaults(session.get()), 0u);
    return session.log;
  }
};

TEST_F(Actions, InstallRecordsAndSetsThenRemovalGivesBackAllButTheUsersLaterChoice) {
  MemorySession session;
  Install(session);
  EXPECT_TRUE(session.log.empty()) << session.log.front();
  EXPECT_EQ(session.Property("QZ_DF_EXT_bld"), "framesviewer.desktop");
  EXPECT_EQ(session.Property("QZ_DF_EXT_dsc"), "texteditor.desktop");
  EXPECT_EQ(session.Property("QZ_DF_MIME_application/x-zorvat-vraw"), "acme-rawtool.desktop");
  // The program itself is the only handler of object sequences: no former handler.
  EXPECT_FALSE(session.Property("QZ_DF_MIME_application/x-zorvat-object-sequence"));

  for (const char* item : {".bld", ".dsc", "application/x-zorvat-vraw", ".os"}) {
    EXPECT_EQ(DefaultOf(item), kApp) << item;
  }
  // Each changed line as the user had it: none for frames and object sequences.
  EXPECT_EQ(ReadText(BackupFile()),
            EncodeBackup("zorvat.desktop = .bld = framesviewer.desktop = \n"
                         "zorvat.desktop = .dsc = texteditor.desktop = texteditor.desktop\n"
                         "zorvat.desktop = application/x-zorvat-vraw = acme-rawtool.desktop = "
                         "acme-rawtool.desktop\n"
                         "zorvat.desktop = application/x-zorvat-object-sequence =  = \n"));
  struct stat info;
  ASSERT_EQ(stat(BackupFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Later the user gives description files to another editor.
  ASSERT_EQ(UserStore().SetAppAsDefault("othereditor.desktop", ".dsc", AssocType::kExtension), 0);

  EXPECT_TRUE(Restore().empty());
  EXPECT_EQ(DefaultOf(".bld"), "framesviewer.desktop");
  EXPECT_EQ(DefaultOf(".dsc"), "othereditor.desktop");
  EXPECT_EQ(DefaultOf("application/x-zorvat-vraw"), "acme-rawtool.desktop");
  EXPECT_FALSE(Exists(BackupFile()));
  EXPECT_EQ(ReadText(UserList()),
            "# my own settings\n"
            "[Default Applications]\n"
            "text/x-zorvat-description=othereditor.desktop;zorvat.desktop;texteditor.desktop\n"
            "application/x-zorvat-vraw=acme-rawtool.desktop\n")
      << "the program's lines gone, the user's later choice kept";
}

TEST_F(Actions, RepairKeepsTheFormerHandlersInTheBackup) {
  MemorySession first;
  Install(first);
  const std::string backup = ReadText(BackupFile());

  MemorySession repair;  // a new installer session: no properties carried over
  Install(repair);
  EXPECT_EQ(repair.Property("QZ_DF_EXT_bld"), "framesviewer.desktop")
      << "the program's own desktop file is not counted";
  EXPECT_EQ(ReadText(BackupFile()), backup) << "no line changed, so the first record stays";

  // After the user took .bld elsewhere, a repair takes it back and records that choice, while
  // the other lines stay.
  ASSERT_EQ(UserStore().SetAppAsDefault("acme-rawtool.desktop", ".bld", AssocType::kExtension), 0);
  MemorySession second;
  Install(second);
  EXPECT_EQ(ReadText(BackupFile()),
            EncodeBackup("zorvat.desktop = .dsc = texteditor.desktop = texteditor.desktop\n"
                         "zorvat.desktop = application/x-zorvat-vraw = acme-rawtool.desktop = "
                         "acme-rawtool.desktop\n"
                         "zorvat.desktop = application/x-zorvat-object-sequence =  = \n"
                         "zorvat.desktop = .bld = acme-rawtool.desktop = "
                         "acme-rawtool.desktop;zorvat.desktop\n"));

  Restore();
  EXPECT_EQ(DefaultOf(".bld"), "acme-rawtool.desktop");
  EXPECT_EQ(DefaultOf(".dsc"), "texteditor.desktop");
  EXPECT_EQ(ReadText(UserList()),
            std::string(kUserList) + "application/x-zorvat-frames=acme-rawtool.desktop\n");
}

TEST_F(Actions, ReadOnlyListIsLoggedPerItemAndTheInstallationGoesOn) {
  ASSERT_EQ(chmod(UserList().c_str(), 0444), 0);
  MemorySession session;
  Install(session);
  for (const char* item :
       {".bld", ".dsc", "application/x-zorvat-vraw", "application/x-zorvat-object-sequence"}) {
    EXPECT_NE(std::find(session.log.begin(), session.log.end(),
                        "Failed to Set Defaults. Error code: -13 (" + std::string(item) + ": " +
                            UserList() + " is read-only; nothing was changed)"),
              session.log.end())
        << item;
  }
  EXPECT_EQ(session.log.size(), 4u);
  EXPECT_EQ(ReadText(UserList()), kUserList);
  EXPECT_FALSE(Exists(BackupFile())) << "nothing was replaced, so nothing to give back";
}

TEST_F(Actions, RestoreSkipsLinesItCannotUseAndDeletesTheBackup) {
  const std::string lines =
      "zorvat.desktop = .bld = framesviewer.desktop = framesviewer.desktop\n"
      "zorvat.desktop = .dsc = texteditor.desktop\n"                   // three fields
      "zorvat.desktop = .dsc = other=editor.desktop = x.desktop\n"     // "=" in a field
      "zorvat.desktop = .dsc = zorvat.desktop = texteditor.desktop\n"  // old equals new
      "zorvat.desktop = .unknown = a.desktop = a.desktop\n";           // no such type
  MemorySession session;
  Install(session);
  WriteText(BackupFile(), EncodeBackup(lines));
  EXPECT_EQ(Restore(), std::vector<std::string>{
                           "Failed to Set Defaults. Error code: -1001 (.unknown: the MIME "
                           "database knows no type of files ending in .unknown)"});
  EXPECT_EQ(DefaultOf(".bld"), "framesviewer.desktop");
  EXPECT_EQ(DefaultOf(".dsc"), kApp);
  EXPECT_FALSE(Exists(BackupFile()));

  // A file holding only the mark is deleted without anything else happening.
  WriteText(BackupFile(), "\xFF\xFE");
  EXPECT_TRUE(Restore().empty());
  EXPECT_FALSE(Exists(BackupFile()));
  EXPECT_TRUE(Restore().empty()) << "no backup: nothing to do";
}

TEST_F(Actions, OtherActionsAndAMissingHome) {
  MemorySession all;
  all.properties["CustomActionData"] = kApp;
  EXPECT_EQ(SetDefaultAll(all.get()), 0u);
  EXPECT_TRUE(all.log.empty());
  for (const char* item : {".bld", ".dsc", ".rsc", ".par", ".vraw", ".vr2", ".os"}) {
    EXPECT_EQ(DefaultOf(item), kApp) << item;
  }

  MemorySession customize;
  customize.properties["CustomActionData"] = kApp;
  EXPECT_EQ(CustomizeDefaults(customize.get()), 0u);
  EXPECT_EQ(customize.log, std::vector<std::string>{
                               "There is no association dialog on this system; the defaults of "
                               "zorvat.desktop are left as they are"});

  unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  MemorySession homeless;
  homeless.properties["CustomActionData"] = kEntry;
  EXPECT_EQ(GetAllOldDefaults(homeless.get()), 1u);
  EXPECT_EQ(SetDefaultCustom(homeless.get()), 1u);
  EXPECT_EQ(SetDefaultAll(homeless.get()), 0u);
  EXPECT_EQ(homeless.log.size(), 3u);
  EXPECT_EQ(homeless.log.front(),
            "Failed to Set Defaults. Error code: -1005 (neither $HOME nor the XDG home variables "
            "name a folder for the user's settings)");
}

// A desktop where other programs already handle some of the program's types: a GNOME list read
// before the user's names another default for frame files, the user's own list holds comments, an
// unknown section and a default of two applications, and the editor handles documents through its
// desktop file alone. Every type in turn, before, after installing and after removal.
class UsersDesktop : public test::XdgTree {
 protected:
  static constexpr const char* kUsersList =
      "# my own settings\n"
      "[Added Associations]\n"
      "text/plain=othereditor.desktop;\n"
      "\n"
      "[Default Applications]\n"
      "application/x-zorvat-frames=framesviewer.desktop;texteditor.desktop;\n"
      "application/x-zorvat-vraw=acme-rawtool.desktop;framesviewer.desktop;\n"
      "\n"
      "[X-Someone Else]\n"
      "kept=as it is\n";
  static constexpr const char* kGnomeList =
      "[Default Applications]\napplication/x-zorvat-frames=acme-rawtool.desktop\n";

  void SetUp() override {
    XdgTree::SetUp();
    setenv("XDG_CURRENT_DESKTOP", "GNOME", 1);
    WriteText(GnomeList(), kGnomeList);
    WriteText(UserList(), kUsersList);
  }
  std::string GnomeList() const { return configHome_ + "/gnome-mimeapps.list"; }
  std::string EffectiveDefault(const std::string& item) const {
    AssociationStore store(*PathsForScope(Scope::kUser, getenv), CurrentDesktops(getenv));
    std::string app;
    return store.QueryCurrentDefault(item, test::TypeOf(item), &app) == 0 ? app : "(none)";
  }
};

TEST_F(UsersDesktop, InstallSetsWhatTakesEffectAndRemovalGivesBackEveryLine) {
  struct Row {
    const char* item;
    const char* before;  // the default before the program was installed, and after removal
    const char* after;   // the default once installed
  };
  const Row rows[] = {
      {".bld", "acme-rawtool.desktop", "acme-rawtool.desktop"},  // shadowed: not set
      {".dsc", "othereditor.desktop", kApp},                     // the system list's line
      {".rsc", "texteditor.desktop", kApp},                      // the editor's desktop file
      {".par", "othereditor.desktop", kApp},                     // its InitialPreference
      {".vraw", "acme-rawtool.desktop", kApp},                   // a line of two
      {".vr2", "acme-rawtool.desktop", kApp},
      {".os", "(none)", kApp},
  };
  for (const Row& row : rows) EXPECT_EQ(EffectiveDefault(row.item), row.before) << row.item;

  // The package unpacks the desktop file first, then runs the actions.
  InstallProgramDesktopFile();
  MemorySession session;
  session.properties["ProductCode"] = kProductCode;
  session.properties["CustomActionData"] = std::string(kApp) + "\x02" + "bld\x04" + "dsc\x04" +
                                           "rsc\x04" + "par\x04" + "vraw\x04" + "vr2\x04" + "os";
  EXPECT_EQ(GetAllOldDefaults(session.get()), 0u);
  EXPECT_EQ(SetDefaultCustom(session.get()), 0u);

  for (const Row& row : rows) {
    EXPECT_EQ(EffectiveDefault(row.item), row.after) << row.item;
    const std::optional<std::string> recorded =
        session.Property(std::string("QZ_DF_EXT_") + (row.item + 1));
    EXPECT_EQ(recorded.value_or("(none)"), row.before) << row.item;
  }
  EXPECT_EQ(session.log,
            std::vector<std::string>{
                "Failed to Set Defaults. Error code: -1004 (.bld: " + GnomeList() +
                " names acme-rawtool.desktop for application/x-zorvat-frames and is read before " +
                UserList() + "; nothing was changed)"});
  EXPECT_EQ(ReadText(UserList()),
            "# my own settings\n"
            "[Added Associations]\n"
            "text/plain=othereditor.desktop;\n"
            "\n"
            "[Default Applications]\n"
            "application/x-zorvat-frames=framesviewer.desktop;texteditor.desktop;\n"
            "application/x-zorvat-vraw=zorvat.desktop;acme-rawtool.desktop;framesviewer.desktop;\n"
            "text/x-zorvat-description=zorvat.desktop\n"
            "text/x-zorvat-document=zorvat.desktop\n"
            "text/x-zorvat-camera-list=zorvat.desktop\n"
            "application/x-zorvat-vr2=zorvat.desktop\n"
            "application/x-zorvat-object-sequence=zorvat.desktop\n"
            "\n"
            "[X-Someone Else]\n"
            "kept=as it is\n");

  MemorySession removal;
  removal.properties["ProductCode"] = kProductCode;
  EXPECT_EQ(RestoreDefaults(removal.get()), 0u);
  EXPECT_TRUE(removal.log.empty()) << removal.log.front();
  // The package removes the desktop file after the action.
  std::filesystem::remove(dataHome_ + "/applications/zorvat.desktop");
  EXPECT_EQ(ReadText(UserList()), kUsersList);
  EXPECT_EQ(ReadText(GnomeList()), kGnomeList);
  for (const Row& row : rows) EXPECT_EQ(EffectiveDefault(row.item), row.before) << row.item;

  // A read-only list: every type fails, and nothing changes.
  InstallProgramDesktopFile();
  ASSERT_EQ(chmod(UserList().c_str(), 0444), 0);
  MemorySession readOnly;
  readOnly.properties = session.properties;
  EXPECT_EQ(SetDefaultCustom(readOnly.get()), 0u);
  EXPECT_EQ(readOnly.log.size(), 7u);
  EXPECT_EQ(ReadText(UserList()), kUsersList);
  EXPECT_FALSE(Exists(BackupFileIn(stateHome_)));
}

TEST(OstrelinkLibrary, ExportsTheFiveActions) {
  void* library = dlopen(OSTRELINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name : {"GetAllOldDefaults", "SetDefaultCustom", "SetDefaultAll",
                           "CustomizeDefaults", "RestoreDefaults"}) {
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  }
  EXPECT_EQ(dlsym(library, "_ZN9ostrelink10ParseEntryESt17basic_string_viewIcSt11char_traitsIcEE"),
            nullptr);
  dlclose(library);
}

}  // namespace
}  // namespace ostrelink
