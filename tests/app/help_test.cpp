// The help held to the program's own tables: every dialog of the program's list has an entry
// titled with its caption, and its Help button (or, when the button is greyed, a link from
// another entry) leads there, and so does F1 in it; every menu command leads to an entry that
// names it; every link of the pages resolves to a place of a page the program carries. A picture
// of each dialog is left in the build folder.
#include <QApplication>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/helpmap.h"
#include "app/ui/dialogcatalog.h"
#include "app/ui/menu100.h"
#include "common/settings_fixture.h"
#include "dialog_subjects.h"
#include "platform/message_service.h"
#include "platform/ui/table_dialog.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHelpFolder = fs::path(ZORVAT_SOURCE_DIR) / "resources/help";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text a reader sees of a piece of a page: tags dropped, entities as their characters,
// blanks and line breaks as one blank.
std::string Shown(const std::string& html) {
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&gt;", ">"},
      {"&lt;", "<"},
      {"&nbsp;", " "},
      {"&times;", "\xc3\x97"},
      {"&hellip;", "\xe2\x80\xa6"},
      {"&ldquo;", "\""},
      {"&rdquo;", "\""},
      {"&minus;", "-"},
      {"&deg;", "\xc2\xb0"},
      {"&amp;", "&"},
  };
  std::string text = std::regex_replace(html, std::regex("<[^>]*>"), "");
  for (const auto& [entity, shown] : kEntities) {
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, std::string(entity).size(), shown);
  }
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The pages of the help folder and the places in them.
class HelpPages {
 public:
  HelpPages() {
    for (const auto& entry : fs::directory_iterator(kHelpFolder))
      if (entry.path().extension() == ".html")
        pages_[entry.path().filename().string()] = ReadText(entry.path());
  }

  const std::map<std::string, std::string>& Pages() const { return pages_; }

  bool Has(const std::string& page, const std::string& anchor) const {
    auto it = pages_.find(page);
    if (it == pages_.end()) return false;
    return anchor.empty() || it->second.find("name=\"" + anchor + "\"") != std::string::npos;
  }

  // The title of the entry a place opens: the page's heading for the page alone, else the text
  // of the term or heading the anchor starts (other anchors may stand before it). Empty when the
  // anchor lies inside a paragraph; none when the page or the anchor is missing.
  std::optional<std::string> Title(const HelpTopic& topic) const {
    if (!Has(topic.page, topic.anchor)) return std::nullopt;
    const std::string& text = pages_.at(topic.page);
    if (topic.anchor.empty()) return ElementText(text, text.find("<h1>"), "h1");
    std::size_t start = text.rfind("<a ", text.find("name=\"" + topic.anchor + "\""));
    static const std::regex kAnchorBefore("<a name=\"[^\"]*\"></a>$");
    std::smatch before;
    std::string head = text.substr(0, start);
    while (std::regex_search(head, before, kAnchorBefore))
      head.resize(head.size() - before.length());
    for (const char* tag : {"dt", "h1", "h2", "h3"}) {
      const std::string open = std::string("<") + tag + ">";
      if (head.size() >= open.size() &&
          head.compare(head.size() - open.size(), open.size(), open) == 0)
        return ElementText(text, head.size() - open.size(), tag);
    }
    return std::string();
  }

  // The places whose entry is titled so.
  std::vector<HelpTopic> Titled(const std::string& title) const {
    std::vector<HelpTopic> found;
    static const std::regex kAnchor("name=\"([^\"]*)\"");
    for (const auto& [page, text] : pages_)
      for (std::sregex_iterator it(text.begin(), text.end(), kAnchor), end; it != end; ++it) {
        HelpTopic topic{page, (*it)[1]};
        if (Title(topic) == title) found.push_back(topic);
      }
    return found;
  }

  // The places the links of the pages lead to, each as "from page" and target.
  std::vector<std::pair<std::string, HelpTopic>> Links() const {
    std::vector<std::pair<std::string, HelpTopic>> links;
    static const std::regex kHref("href=\"([^\"#]*)#?([^\"]*)\"");
    for (const auto& [page, text] : pages_)
      for (std::sregex_iterator it(text.begin(), text.end(), kHref), end; it != end; ++it) {
        std::string target = (*it)[1];
        links.push_back({page, {target.empty() ? page : target, (*it)[2]}});
      }
    return links;
  }

 private:
  static std::string ElementText(const std::string& text, std::size_t open, const char* tag) {
    const std::size_t from = text.find('>', open) + 1;
    return Shown(text.substr(from, text.find(std::string("</") + tag + ">", from) - from));
  }

  std::map<std::string, std::string> pages_;
};

// A menu text as the menu shows it, without its key.
std::string MenuName(const char* text) {
  std::string name;
  for (const char* c = text; *c && *c != '\t'; ++c) {
    if (*c == '&' && c[1]) ++c;
    name += *c;
  }
  return Shown(name);
}

TEST(HelpOfMenus, EveryCommandLeadsToAnEntryThatNamesItOrItsSubmenu) {
  const HelpPages help;
  std::vector<std::string> popups;
  int commands = 0;
  for (int i = 0; i < kMenu100Size; ++i) {
    const MenuEntry& e = kMenu100[i];
    if (e.kind == MenuRow::kPopup) popups.push_back(MenuName(e.text));
    if (e.kind == MenuRow::kEnd) popups.pop_back();
    if (e.kind != MenuRow::kItem) continue;
    ++commands;
    const HelpTopic topic = HelpTopicFor(e.id);
    const std::string name = MenuName(e.text);
    SCOPED_TRACE(name + " -> " + topic.Url());
    const std::optional<std::string> title = help.Title(topic);
    ASSERT_TRUE(title) << "no such place";
    ASSERT_FALSE(topic.anchor.empty()) << "the page alone names no command";
    const std::string shown = Lower(*title);
    const bool named = shown.find(Lower(name)) != std::string::npos;
    // The commands of a submenu (Analyze > New > Sequences > x to t) may share its entry.
    const bool submenuNamed =
        popups.size() > 1 && shown.find(Lower(popups.back())) != std::string::npos;
    EXPECT_TRUE(named || submenuNamed) << "the entry \"" << *title << "\" does not name it";
  }
  EXPECT_EQ(popups.size(), 0u);
  EXPECT_GT(commands, 100);
}

TEST(HelpLinks, EveryLinkLeadsToAPlaceOfAPageTheProgramCarries) {
  const HelpPages help;
  // The program shows the pages from its resources: every page is there, and every link too.
  std::set<std::string> carried;
  const std::string qrc = ReadText(kHelpFolder / "help.qrc");
  static const std::regex kFile("<file>([^<]*)</file>");
  for (std::sregex_iterator it(qrc.begin(), qrc.end(), kFile), end; it != end; ++it)
    carried.insert((*it)[1]);
  for (const auto& [page, text] : help.Pages()) EXPECT_TRUE(carried.count(page)) << page;
  EXPECT_TRUE(carried.count("help.css"));
  EXPECT_TRUE(carried.count(kHelpContentsPage));
  EXPECT_TRUE(carried.count(kHelpStepByStepPage));

  const auto links = help.Links();
  for (const auto& [from, to] : links) {
    if (to.page == "help.css") continue;
    EXPECT_TRUE(carried.count(to.page)) << from << " links to " << to.Url();
    EXPECT_TRUE(help.Has(to.page, to.anchor)) << from << " links to " << to.Url();
  }
  EXPECT_GT(links.size(), 50u);

  // The parser of these checks: a term, a heading, an anchor inside a paragraph, a missing one.
  EXPECT_EQ(help.Title({"help.html", "c2009"}), "About...");
  EXPECT_EQ(help.Title({"dialogs.html", "c25078"}), "Device Caps");
  EXPECT_EQ(help.Title({"analyze.html", ""}), "The Analyze menu");
  EXPECT_EQ(help.Title({"file.html", "nowhere"}), std::nullopt);
}

// The class of a widget as the sources name it.
std::string ClassOf(const QObject& object) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(object).name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name ? name : "";
  std::free(name);
  return result;
}

// The program's sources that give a dialog a Help button.
std::vector<fs::path> SourcesWithHelpButtons() {
  std::vector<fs::path> files;
  const fs::path root = ZORVAT_SOURCE_DIR;
  for (const char* floor : {"base", "calibration", "sequences", "objects", "analysis", "app"})
    for (const auto& entry : fs::recursive_directory_iterator(root / floor))
      if (entry.path().extension() == ".cpp" &&
          ReadText(entry.path()).find("kIdHelp, ControlKind::kPushButton") != std::string::npos)
        files.push_back(entry.path());
  return files;
}

// The Help button of a dialog itself, not of a dialog it holds.
QPushButton* HelpButtonOf(platform::TableDialog& dialog) {
  for (auto* button : dialog.findChildren<QPushButton*>(QString::number(platform::kIdHelp))) {
    QWidget* owner = button->parentWidget();
    while (owner && !qobject_cast<platform::TableDialog*>(owner)) owner = owner->parentWidget();
    if (owner == &dialog) return button;
  }
  return nullptr;
}

class HelpOfDialogs : public TempSettings {
 protected:
  platform::RecordingMessageService messages_;
};

TEST_F(HelpOfDialogs, EveryDialogHasAnEntryTitledWithItsCaptionThatItsHelpButtonOpens) {
  const HelpPages help;
  Subjects subjects;
  std::optional<int> asked;
  platform::SetHelpHandler([&](int context) { asked = context; });
  std::set<std::string> helped;  // the classes whose Help button was reached
  for (const DialogOpening& opening : ProgramDialogs()) {
    std::unique_ptr<QWidget> window = opening.open(subjects.all);
    ASSERT_NE(window, nullptr) << opening.name;
    window->show();
    // A picture of each, to judge beside its entry (the calibration window with its Scale panel).
    EXPECT_TRUE(window->grab().save(QString::fromStdString(
        (fs::path(ZORVAT_BUILD_DIR) / "help_").string() + opening.name + ".png")));
    QList<platform::TableDialog*> dialogs = window->findChildren<platform::TableDialog*>();
    if (auto* self = qobject_cast<platform::TableDialog*>(window.get())) dialogs.push_back(self);
    for (platform::TableDialog* dialog : dialogs) {
      // A panel, made to sit inside a window, shows no caption (also when shown alone here).
      const std::string caption =
          dialog->windowType() == Qt::Dialog ? dialog->windowTitle().toStdString() : std::string();
      SCOPED_TRACE(std::string(opening.name) + " \"" + caption + "\"");
      const std::vector<HelpTopic> entries = help.Titled(caption);
      if (!caption.empty()) {
        EXPECT_FALSE(entries.empty()) << "no entry is titled with the caption";
      }
      QPushButton* button = HelpButtonOf(*dialog);
      if (!button) continue;
      helped.insert(ClassOf(*dialog));
      if (!button->isEnabled()) {
        // A greyed Help button: another entry links to the dialog's.
        const auto links = help.Links();
        EXPECT_TRUE(std::any_of(links.begin(), links.end(), [&](const auto& link) {
          return std::any_of(entries.begin(), entries.end(), [&](const HelpTopic& entry) {
            return link.second.Url() == entry.Url();
          });
        })) << "no entry links to the dialog's";
        continue;
      }
      asked.reset();
      button->click();
      ASSERT_TRUE(asked) << "the Help button opened nothing";
      // F1 in the dialog, where it has the focus, opens the same.
      const int context = *asked;
      asked.reset();
      QWidget* focus = dialog->focusWidget();
      QTest::keyClick(focus ? focus : dialog, Qt::Key_F1);
      EXPECT_EQ(asked, context) << "F1";
      const HelpTopic topic = HelpTopicFor(*asked);
      const std::optional<std::string> title = help.Title(topic);
      ASSERT_TRUE(title) << topic.Url() << " is no place of the help";
      if (caption.empty()) {  // a panel without a caption leads to an entry all the same
        EXPECT_FALSE(title->empty()) << topic.Url() << " starts no entry";
      } else {
        EXPECT_EQ(*title, caption) << "the Help button leads to " << topic.Url();
      }
    }
  }
  platform::SetHelpHandler(nullptr);
  // Every dialog that has a Help button was among those walked: one the program's list forgot
  // cannot escape the check.
  for (const fs::path& file : SourcesWithHelpButtons()) {
    const std::string text = ReadText(file);
    EXPECT_TRUE(std::any_of(
        helped.begin(), helped.end(),
        [&](const std::string& cls) { return text.find(cls + "::") != std::string::npos; }))
        << file << " makes the Help button of a dialog the walk did not reach";
  }
}

}  // namespace
