/*
 * Turns names, including ones written on Windows, into absolute, lexically normalised POSIX paths
 * held by FileName. Parts are read off that one string on each query: NameStart and ExtStart find
 * the folder/name and name/extension borders, so only the path and its null flag are stored. The
 * path-taking constructors, FromParts and ResolveAgainst all end in SetFullPath. RelativeTo and
 * ValueRelativeTo write a path back for the tagged files, while NameAsFileName and NameReadsBack
 * shape or check names those files hold.
 */
#include "base/filename.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <vector>

namespace {

// Only the first two characters count: "C:" and "c:x" both match, "1:" does not.
bool HasDriveLetter(std::string_view p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096 bytes.
  // Past 1 MiB, or on any other error, "/" is used, and relative names then resolve against the
  // root.
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

// Removes ".", empty components and resolves ".." lexically, as a full-path conversion does;
// ".." at the root stays at the root.
std::string Normalise(const std::string& absolute) {
  // Example: "/a/./b//../c/" keeps a, drops ".", the empty part and b (popped by ".."), and gives
  // "/a/c/".
  std::vector<std::string_view> parts;
  std::string_view rest(absolute);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (auto part : parts) {
    out += '/';
    out += part;
  }
  if (out.empty()) out = "/";
  // A trailing "/" is kept, so a folder given as "/data/run1/" still has the whole path as its
  // Dir.
  if (absolute.size() > 1 && absolute.back() == '/' && out != "/") out += '/';
  return out;
}

// Index just after the last "/" (0 when there is none).
std::size_t NameStart(const std::string& p) {
  std::size_t slash = p.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Index of the "." that starts the extension of the last component, or npos.
std::size_t ExtStart(const std::string& p) {
  std::size_t dot = p.rfind('.');
  // A dot before the last "/" lies in a folder name: "/a.b/c" has no extension. "/d/.x" gives the
  // extension ".x" and an empty Name.
  return dot == std::string::npos || dot < NameStart(p) ? std::string::npos : dot;
}

std::vector<std::string_view> Components(std::string_view dir) {
  std::vector<std::string_view> out;
  while (!dir.empty()) {
    std::size_t slash = dir.find('/');
    std::string_view part = dir.substr(0, slash);
    // Leading and trailing "/" give empty parts, which are skipped: "/data/run1/" gives [data,
    // run1].
    if (!part.empty()) out.push_back(part);
    if (slash == std::string_view::npos) break;
    dir.remove_prefix(slash + 1);
  }
  return out;
}

}  // namespace

std::string ToPosixPath(std::string_view path) {
  std::string p(path);
  // Backslashes change first, so "C:\x" becomes "C:/x", then "/x".
  for (char& c : p)
    if (c == '\\') c = '/';
  if (HasDriveLetter(p)) p.erase(0, 2);
  return p;
}

FileName::FileName(std::string_view path) { SetFullPath(path); }

FileName::FileName(std::string_view dir, std::string_view name) {
  // No separator is added, so dir must end in "/" (Folder does). An empty dir resolves name
  // against the current directory.
  std::string joined(dir);
  joined += name;
  SetFullPath(joined);
}

FileName FileName::FromParts(std::string_view, std::string_view dir, std::string_view name,
                             std::string_view ext) {
  // Example: dir "C:\data", name "a" and ext "bld" give "/data/a.bld".
  std::string p = ToPosixPath(dir);
  if (!p.empty() && p.back() != '/') p += '/';
  p += name;
  if (!ext.empty() && ext.front() != '.') p += '.';
  p += ext;
  return FileName(p);
}

FileName FileName::ResolveAgainst(const FileName& base, std::string_view name) {
  std::string p = ToPosixPath(name);
  // A Windows absolute name such as "C:\x" has become "/x" here and counts as absolute.
  if (!p.empty() && p.front() == '/') return FileName(p);
  return FileName(base.Folder(), p);
}

void FileName::SetFullPath(std::string_view path) {
  std::string p = ToPosixPath(path);
  // "C:" alone also ends up empty, so it gives a null FileName.
  if (p.empty()) {
    path_.clear();
    null_ = true;
    return;
  }
  if (p.front() != '/') p = CurrentDirectory() + "/" + p;
  path_ = Normalise(p);
  null_ = false;
}

std::string FileName::Dir() const {
  if (null_) return std::string();
  return path_.substr(0, NameStart(path_));
}

std::string FileName::Name() const {
  if (null_) return std::string();
  std::size_t start = NameStart(path_);
  std::size_t ext = ExtStart(path_);
  return path_.substr(start, (ext == std::string::npos ? path_.size() : ext) - start);
}

std::string FileName::Ext() const {
  if (null_) return std::string();
  std::size_t ext = ExtStart(path_);
  return ext == std::string::npos ? std::string() : path_.substr(ext);
}

std::string FileName::NameExt() const {
  if (null_) return std::string();
  return path_.substr(NameStart(path_));
}

std::string FileName::Folder() const { return Dir(); }

void FileName::SetExtension(std::string_view ext) {
  if (null_) return;
  if (!ext.empty() && ext.front() == '.') ext.remove_prefix(1);
  if (ext.empty()) return;
  // Example: "/d/a.txt" with ".bld" keeps the dot and gives "/d/a.bld"; "/d/a" gets ".bld"
  // appended. An ext of "." alone changes nothing.
  std::size_t dot = ExtStart(path_);
  if (dot == std::string::npos) {
    path_ += '.';
  } else {
    path_.erase(dot + 1);
  }
  path_ += ext;
}

std::string FileName::RelativeTo(const FileName& base) const {
  if (null_) return std::string();
  if (base.null_) return path_;
  const std::string dir = Dir();
  const std::string baseDir = base.Dir();
  if (dir == baseDir) return NameExt();
  // Folders on POSIX differ by case, so components compare exactly.
  auto mine = Components(dir);
  auto theirs = Components(baseDir);
  // Example: "/data/run1/a.bld" against "/data/run2/x.dsc" shares [data], goes up once for run2
  // and down into run1: "../run1/a.bld".
  std::size_t common = 0;
  while (common < mine.size() && common < theirs.size() && mine[common] == theirs[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < theirs.size(); ++i) out += "../";
  for (std::size_t i = common; i < mine.size(); ++i) {
    out += mine[i];
    out += '/';
  }
  return out + NameExt();
}

std::string FileName::ValueRelativeTo(const FileName& base) const {
  std::string value = RelativeTo(base);
  // Checks the first byte only; a null base yields the absolute path, which begins with "/" and is
  // never prefixed.
  const bool skipped = !value.empty() && (static_cast<unsigned char>(value[0]) <= ' ' ||
                                          value[0] == '\x7f');
  if (skipped || HasDriveLetter(value)) value.insert(0, "./");
  return value;
}

std::string NameAsFileName(std::string_view name) {
  constexpr char kReplacement = '_';
  std::string file(name);
  // True again after a replaced separator or leading dot, so a run of dots there is replaced
  // throughout: "...x" gives "___x".
  bool partStart = true;  // at the start of what a system could take as a folder's or file's name
  for (std::size_t i = 0; i < file.size(); ++i) {
    char& c = file[i];
    const bool separator = c == '/' || c == '\\';
    // An index-0 character already replaced is "_", which is no letter, so ".:" keeps its colon.
    const bool drive = i == 1 && c == ':' && std::isalpha(static_cast<unsigned char>(file[0]));
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == '\x7f';
    const bool leadingDot = c == '.' && partStart;
    if (separator || drive || control || leadingDot) c = kReplacement;
    partStart = separator || leadingDot;
  }
  return file.empty() ? std::string(1, kReplacement) : file;
}

bool NameReadsBack(std::string_view path) {
  // An empty name passes; only the last character is tested for white space.
  if (path.find_first_of("\r\n\\") != std::string_view::npos) return false;
  return path.empty() || !std::isspace(static_cast<unsigned char>(path.back()));
}
