// The installation and removal steps of docs/file-associations.md, run as they stand there, in a
// temporary home with other handlers of the program's types: afterwards the program is the
// default of every type its desktop file lists; after removal nothing of it is left and the
// user's list is as it was.
#include "installer/association_store.h"
#include "xdg_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace ostrelink {
namespace {

using test::ReadText;
using test::WriteText;

constexpr const char* kApp = "zorvat.desktop";

// The indented blocks of the page on file associations, each as its lines.
std::vector<std::string> DocumentedBlocks() {
  std::istringstream page(ReadText(std::string(ZORVAT_SOURCE_DIR) + "/docs/file-associations.md"));
  std::vector<std::string> blocks;
  std::string line;
  bool inBlock = false;
  while (std::getline(page, line)) {
    const bool indented = line.rfind("    ", 0) == 0;
    if (indented) {
      if (!inBlock) blocks.emplace_back();
      blocks.back() += line.substr(4) + "\n";
    }
    inBlock = indented;
  }
  return blocks;
}

// The machine's form of a user's step: run as root in /usr/local, on the machine's lists.
std::string ForTheMachine(const std::string& block) {
  std::istringstream lines(block);
  std::string line, result;
  bool continued = false;
  while (std::getline(lines, line)) {
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"~/.local", "/usr/local"}, {"--user", "--machine"}}) {
      for (size_t at = line.find(from); at != std::string::npos; at = line.find(from, at)) {
        line.replace(at, from.size(), to);
        at += to.size();
      }
    }
    result += (continued ? "" : "sudo ") + line + "\n";
    continued = !line.empty() && line.back() == '\\';
  }
  return result;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class ReadmeSteps : public test::XdgTree {
 protected:
  // Runs a block as a shell script from a checkout whose build folder is this build's.
  std::string Run(const std::string& block, const std::string& name, int* status) {
    const std::string checkout = root_ + "/checkout";
    fs::create_directories(checkout);
    if (!fs::exists(checkout + "/build"))
      fs::create_directory_symlink(ZORVAT_BINARY_DIR, checkout + "/build");
    const std::string script = root_ + "/" + name + ".sh";
    WriteText(script, "cd '" + checkout + "'\n" + block);
    return RunInTree("bash -e '" + script + "' 2>&1", status);
  }

  // Files below the home that name the program or hold its name, the user's list aside.
  std::vector<std::string> TracesOfTheProgram() const {
    std::vector<std::string> traces;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home_)) {
      const std::string path = entry.path().string();
      const std::string name = Lower(entry.path().filename().string());
      if (name.find("zorvat") != std::string::npos || name.find("ostrelink") != std::string::npos) {
        traces.push_back(path);
      } else if (entry.is_regular_file() && path != UserList() &&
                 Lower(ReadText(path)).find("zorvat") != std::string::npos) {
        traces.push_back(path + " (contents)");
      }
    }
    return traces;
  }
};

TEST_F(ReadmeSteps, InstallMakesTheProgramTheDefaultAndRemovalLeavesNothing) {
  for (const char* tool : {"cmake", "update-mime-database", "update-desktop-database"}) {
    if (!test::HaveProgram(tool)) GTEST_SKIP() << "no " << tool;
  }
  const std::vector<std::string> blocks = DocumentedBlocks();
  ASSERT_EQ(blocks.size(), 4u) << "the user's install and removal, then the machine's";
  EXPECT_EQ(blocks[2], ForTheMachine(blocks[0]));
  EXPECT_EQ(blocks[3], ForTheMachine(blocks[1]));

  // Only the MIME types the steps install; other handlers from the system's and the user's lists.
  fs::remove(sysData_ + "/mime/globs2");
  const std::string usersList =
      "# my own settings\n"
      "[Default Applications]\n"
      "text/x-zorvat-description=texteditor.desktop\n"
      "application/x-zorvat-vraw=acme-rawtool.desktop;othereditor.desktop;\n"
      "\n"
      "[X-Unknown]\n"
      "k=v\n";
  WriteText(UserList(), usersList);
  const std::vector<std::string> items = {".bld",
                                          ".dsc",
                                          ".rsc",
                                          ".par",
                                          ".vraw",
                                          ".vr2",
                                          ".OS",
                                          "application/x-zorvat-frames",
                                          "text/x-zorvat-description",
                                          "text/x-zorvat-document",
                                          "text/x-zorvat-camera-list",
                                          "application/x-zorvat-vraw",
                                          "application/x-zorvat-vr2",
                                          "application/x-zorvat-object-sequence"};
  auto defaults = [&] {
    std::vector<std::string> all;
    for (const std::string& item : items) all.push_back(DefaultOf(item));
    return all;
  };
  const std::vector<std::string> before = {"(none)",
                                           "(none)",
                                           "(none)",
                                           "(none)",
                                           "(none)",
                                           "(none)",
                                           "(none)",
                                           "framesviewer.desktop",
                                           "texteditor.desktop",
                                           "texteditor.desktop",
                                           "othereditor.desktop",
                                           "acme-rawtool.desktop",
                                           "acme-rawtool.desktop",
                                           "(none)"};
  ASSERT_EQ(defaults(), before) << "no extension is known before the MIME types are installed";

  int status = -1;
  const std::string install = Run(blocks[0], "install", &status);
  ASSERT_EQ(status, 0) << install;
  EXPECT_EQ(install.find("Failed"), std::string::npos) << install;
  EXPECT_NE(install.find("Property QZ_DF_EXT_bld = framesviewer.desktop"), std::string::npos)
      << install;
  for (const std::string& item : items) EXPECT_EQ(DefaultOf(item), kApp) << item;
  // The desktop file's "Exec=zorvat %f" reaches the installed program once ~/.local/bin is on
  // the path, as the login profile puts it.
  const std::string found =
      RunInTree("sh -c 'PATH=\"$HOME/.local/bin:$PATH\" command -v zorvat'", &status);
  EXPECT_EQ(found, home_ + "/.local/bin/zorvat\n");
  EXPECT_NE(ReadText(dataHome_ + "/applications/zorvat.desktop").find("\nExec=zorvat %f\n"),
            std::string::npos);

  const std::string removal = Run(blocks[1], "removal", &status);
  ASSERT_EQ(status, 0) << removal;
  EXPECT_EQ(removal.find("Failed"), std::string::npos) << removal;
  EXPECT_EQ(defaults(), before);
  EXPECT_EQ(ReadText(UserList()), usersList);
  EXPECT_EQ(TracesOfTheProgram(), std::vector<std::string>{});
}

}  // namespace
}  // namespace ostrelink
