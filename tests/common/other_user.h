#pragma once

// Another user of the machine (nobody), for tests of files another user made: links planted in a
// shared folder, files of theirs.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testutil {

inline constexpr uid_t kNobody = 65534;

// Why the machine cannot stage another user's files; empty when it can.
inline std::string NoOtherUser() {
  return ::geteuid() == 0 ? std::string() : "only the superuser can run a child as another user";
}

// Makes a symbolic link as user nobody, in a child process: the link is theirs, as one they
// planted would be. Everything the child needs is made before the fork.
inline bool LinkAsNobody(const std::string& target, const std::filesystem::path& link) {
  const std::string linkPath = link.string();
  const pid_t child = ::fork();
  if (child == 0) {
    const bool ok = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 &&
                    ::symlink(target.c_str(), linkPath.c_str()) == 0;
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A folder every user may write, with the sticky bit (as /tmp is).
inline void MakeSharedFolder(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms(01777));
}

}  // namespace testutil
