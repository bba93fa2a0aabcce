#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/sha256.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshDir(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("zorvat-files-" + std::to_string(::getpid()) + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(Files, SplitLinesAcceptsLfAndCrLf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::SplitLines("a\r\nb\nc"), (V{"a", "b", "c"}));
  EXPECT_EQ(platform::SplitLines("a\n\nb\r\n"), (V{"a", "", "b"}));
  EXPECT_EQ(platform::SplitLines(""), V{});
  EXPECT_EQ(platform::SplitLines("x\r"), V{"x"});
}

std::string Hex(const platform::Sha256::Digest& digest) {
  std::string hex;
  char two[3];
  for (const auto byte : digest) {
    std::snprintf(two, sizeof two, "%02x", byte);
    hex += two;
  }
  return hex;
}

// The published test messages, fed whole and in pieces that cross the 64-byte blocks in every
// way, and a message whose padding needs a block of its own.
TEST(Files, Sha256OfPublishedMessagesInAnyPieces) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{63}, std::size_t{65}, c.message.size()}) {
      SCOPED_TRACE(std::to_string(c.message.size()) + " bytes in pieces of " +
                   std::to_string(piece));
      platform::Sha256 sha;
      for (std::size_t at = 0; at < c.message.size(); at += std::max<std::size_t>(piece, 1))
        sha.Add(std::string_view(c.message).substr(at, piece));
      EXPECT_EQ(Hex(sha.Finish()), c.digest);
    }
  }
}

TEST(Files, AtomicWriteReplacesContentAndKeepsPermissions) {
  fs::path dir = FreshDir("atomic");
  std::string file = (dir / "data.cam").string();
  ASSERT_TRUE(platform::WriteFileAtomically(file, "old"));
  ::chmod(file.c_str(), 0640);
  ASSERT_TRUE(platform::WriteFileAtomically(file, "new content"));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(file, text));
  EXPECT_EQ(text, "new content");
  struct stat st {};
  ::stat(file.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1) << "temporary file left behind";
  fs::remove_all(dir);
}

TEST(Files, FailedAtomicWriteIsReported) {
  fs::path dir = FreshDir("fail");
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomically((dir / "missing" / "x").string(), "x", &error));
  EXPECT_FALSE(error.empty());
  fs::remove_all(dir);
}

TEST(Files, CompanionFoundWhateverTheCase) {
  fs::path dir = FreshDir("case");
  std::ofstream(dir / "RUN1.DSC") << "x";
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "run1.dsc").string()).path,
            (dir / "RUN1.DSC").string());
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "RUN1.DSC").string()).path,
            (dir / "RUN1.DSC").string());
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "run2.dsc").string()).path, "");
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "nodir" / "run1.dsc").string()).path, "");
  fs::remove_all(dir);
}

// Names beyond ASCII: a letter in the other case, and a name on disk in the Windows code page
// (unpacked without conversion) for the same name read from a file as UTF-8.
TEST(Files, CompanionBeyondAsciiFoundWhateverTheCaseAndEncoding) {
  fs::path dir = FreshDir("case8");
  const struct {
    const char* onDisk;
    const char* asked;
  } cases[] = {
      {"w\xc3\xbcrfel.cmo", "W\xc3\x9cRFEL.CMO"},        // würfel / WÜRFEL
      {"Kamera_gro\xdf.cdc", "kamera_gro\xc3\x9f.CDC"},  // cp1252 ß on disk
      {"Jos\xc3\xa9.AVI", "jos\xc3\xa9.avi"},            // é in UTF-8 both
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    std::ofstream(dir / c.onDisk) << "x";
    EXPECT_EQ(platform::FindFileIgnoringCase((dir / c.asked).string()).path,
              (dir / c.onDisk).string());
  }
  // Another letter is another name.
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "wurfel.cmo").string()).path, "");
  fs::remove_all(dir);
}

// A name that fits several files of the folder in other case or encoding takes none of them
// (the folder's order would decide otherwise) and lists them all; an exact name, or one match,
// is taken.
TEST(Files, LookupTakesNoneOfSeveralFilesThatFitTheName) {
  const struct {
    std::vector<std::string> onDisk;
    std::string asked;
    std::string taken;                 // empty: none
    std::vector<std::string> matches;  // listed when none is taken
  } cases[] = {
      {{"WALK.OS", "Walk.os"}, "walk.OS", "", {"WALK.OS", "Walk.os"}},
      {{"WALK.OS", "Walk.os"}, "Walk.os", "Walk.os", {}},
      // Höhe in the code page beside HÖHE in UTF-8, asked as höhe.
      {{"H\xf6he.dsc", "H\xc3\x96HE.dsc"},
       "h\xc3\xb6he.dsc",
       "",
       {"H\xc3\x96HE.dsc", "H\xf6he.dsc"}},
      {{"H\xf6he.dsc"}, "h\xc3\xb6he.DSC", "H\xf6he.dsc", {}},
      // The name written with a blank at its end fits both spellings without it.
      {{"walk.avi", "WALK.AVI"}, "Walk.avi ", "", {"WALK.AVI", "walk.avi"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    fs::path dir = FreshDir("several");
    for (const std::string& name : c.onDisk) std::ofstream(dir / name) << name;
    const platform::FileLookup found = platform::FindFileIgnoringCase((dir / c.asked).string());
    EXPECT_EQ(found.path, c.taken.empty() ? "" : (dir / c.taken).string());
    std::vector<std::string> matches;
    for (const std::string& name : c.matches) matches.push_back((dir / name).string());
    EXPECT_EQ(found.matches, matches);
    EXPECT_EQ(found.Ambiguous(), c.taken.empty());
    fs::remove_all(dir);
  }
}

// A name that ends in blanks, tabs or dots finds the file without them, as on Windows, and in
// other letter case after that; a file whose name really ends so is found as written first.
TEST(Files, NameEndingInBlanksOrDotsFindsTheFileWithoutThem) {
  fs::path dir = FreshDir("blanks");
  std::ofstream(dir / "walk.avi") << "video";
  std::ofstream(dir / "Run.AVI") << "run";
  const struct {
    const char* asked;
    const char* taken;
  } cases[] = {
      {"walk.avi  \t", "walk.avi"},
      {"walk.avi.", "walk.avi"},
      {"walk.avi .. ", "walk.avi"},
      {"WALK.AVI\t", "walk.avi"},
      {"run.avi ", "Run.AVI"},
      {"walk.av ", nullptr},
      {"...", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(platform::FindFileIgnoringCase((dir / c.asked).string()).path,
              c.taken ? (dir / c.taken).string() : "");
  }
  std::ofstream(dir / "walk.avi ") << "blank";
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "walk.avi ").string()).path,
            (dir / "walk.avi ").string());
  EXPECT_EQ(platform::FindFileIgnoringCase((dir / "walk.avi\t").string()).path,
            (dir / "walk.avi").string());
  fs::remove_all(dir);
}

// On a folder that does not tell case apart, names that differ in the case of any letter, or
// in their encoding, are one file to the writer; on one that does, they are two.
TEST(Files, WriteTargetKeyFoldsEveryLettersCaseOnCaseBlindFolders) {
  fs::path dir = FreshDir("key");
  const struct {
    const char *a, *b;
  } pairs[] = {
      {"KNEE_\xc3\x84.p01", "knee_\xc3\xa4.p01"},  // Ä / ä in UTF-8
      {"H\xf6he.p01", "H\xc3\x96HE.p01"},          // ö in the code page / Ö in UTF-8
      {"gro\xc3\x9f.n01", "GRO\xc3\x9f.N01"},      // ß has no capital of its own
  };
  for (const bool caseBlind : {true, false}) {
    platform::writer_faults::TreatAsCaseBlind(caseBlind ? dir.string() : "");
    for (const auto& p : pairs) {
      SCOPED_TRACE(std::string(p.a) + (caseBlind ? " case-blind" : " case-aware"));
      EXPECT_EQ(platform::WriteTargetKey((dir / p.a).string()) ==
                    platform::WriteTargetKey((dir / p.b).string()),
                caseBlind);
    }
  }
  platform::writer_faults::TreatAsCaseBlind("");
  EXPECT_NE(platform::WriteTargetKey((dir / "knee.p01").string()),
            platform::WriteTargetKey((dir / "knee.p02").string()));
  fs::remove_all(dir);
}

// What another program puts at the clip's name between the append's check (no file there) and
// its open: the append takes it as the existing file it is, or refuses what is no plain file, and
// never reports it as made.
std::string g_appearing;  // the file the hook makes
enum class Appears { kFile, kLink, kNothing } g_appears;

void MakeItAppear(platform::writer_faults::Point point) {
  if (point != platform::writer_faults::Point::kAppendOpen) return;
  if (g_appears == Appears::kFile) std::ofstream(g_appearing, std::ios::binary) << "theirs";
  if (g_appears == Appears::kLink) fs::create_symlink("elsewhere", g_appearing);
}

TEST(Files, AppendTakesAFileThatAppearsAfterItsCheckAsAnExistingOne) {
  fs::path dir = FreshDir("append");
  g_appearing = (dir / "clip.bld").string();
  platform::writer_faults::OnPoint(MakeItAppear);
  for (const Appears appears : {Appears::kFile, Appears::kLink, Appears::kNothing}) {
    SCOPED_TRACE(static_cast<int>(appears));
    g_appears = appears;
    std::string made, error;
    const int fd = platform::OpenForAppend(g_appearing, made, &error);
    if (appears == Appears::kLink) {
      EXPECT_LT(fd, 0);
      EXPECT_NE(error.find(g_appearing), std::string::npos) << error;
      EXPECT_TRUE(fs::is_symlink(g_appearing));
    } else {
      ASSERT_GE(fd, 0) << error;
      EXPECT_EQ(made, appears == Appears::kFile ? "" : g_appearing);
      ASSERT_EQ(platform::WriteAllAt(fd, "+mine", 6), 0);
      ::close(fd);
      std::string bytes;
      ASSERT_TRUE(platform::ReadWholeFile(g_appearing, bytes));
      EXPECT_EQ(bytes, appears == Appears::kFile ? "theirs+mine" : std::string(6, '\0') + "+mine");
    }
    fs::remove(g_appearing);
  }
  platform::writer_faults::OnPoint(nullptr);
  fs::remove_all(dir);
}

// A file this program made and another program then replaced under the same name is not removed.
TEST(Files, RemovesItsOwnFileOnlyWhileTheNameLeadsToIt) {
  fs::path dir = FreshDir("own");
  const std::string path = (dir / "clip.bld").string();
  std::string made;
  const int fd = platform::OpenForAppend(path, made);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(made, path);
  std::ofstream(dir / "other") << "theirs";
  fs::rename(dir / "other", path);
  EXPECT_FALSE(platform::RemoveOwnFile(path, fd));
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "theirs");
  ::close(fd);
  fs::remove_all(dir);
}

}  // namespace
