/*
 * Provides the file operations of the update install: running a tool, finding, copying and
 * removing trees, and replacing a tree or file. New content is first built under a hidden name
 * beside its destination and then renamed, so a failed copy or write leaves the old content in
 * place.
 */
#include "platform/UpdateInstallFiles.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A name beside path that no one else uses: ".<name>.<tag>.<pid>".
std::string SiblingName(const std::string& path, const char* tag) {
  // Staying in the same folder keeps the later rename on one file system. For "/a/b.txt", tag
  // "tmp" and process 42 the name is "/a/.b.txt.tmp.42".
  const fs::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + "." + tag + "." +
                             std::to_string(static_cast<long>(getpid()))))
      .string();
}

}  // namespace

// Returns the tool's exit status, or -1 when it could not be started, was ended by a signal or
// could not be waited for. The first element must be a path, because posix_spawn does not search
// PATH.
int RunToolQuiet(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || pid < 2) return -1;

  int status = 0;
  pid_t done = -1;
  do {
    // A signal can interrupt the wait, which is then taken up again; otherwise the child would
    // stay uncollected.
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// An empty parentName accepts any parent. The walk has no fixed order, so with several matches the
// one met first is returned.
std::string FindFirstEntry(const std::string& root, const std::string& name,
                           const std::string& parentName, bool wantFolder) {
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  if (ec) return {};
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return {};
    const fs::path& p = it->path();
    if (p.filename() != name) continue;
    if (!parentName.empty() && p.parent_path().filename() != parentName) continue;
    if (wantFolder && !it->is_directory(ec)) continue;
    return p.string();
  }
  return {};
}

bool CopyTree(const std::string& src, const std::string& dest) {
  std::error_code ec;
  // Refusing an existing destination keeps old and new files from mixing in one tree.
  if (fs::exists(fs::symlink_status(dest, ec))) return false;
  const auto status = fs::symlink_status(src, ec);
  if (ec || !fs::exists(status)) return false;
  if (fs::is_directory(status)) {
    // Symbolic links are copied as links, so a bundle's inner links stay links. A copy that fails
    // midway is left for the caller to remove.
    fs::copy(src, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  } else {
    fs::copy(src, dest, fs::copy_options::copy_symlinks, ec);
  }
  return !ec;
}

bool RemoveTree(const std::string& path) {
  std::error_code ec;
  // A symbolic link is removed itself; what it points to stays.
  fs::remove_all(path, ec);
  return !fs::exists(fs::symlink_status(path, ec)) && !ec;
}

// src is copied and not moved, so it is still there for staging when this returns false.
bool ReplaceTreeByRename(const std::string& src, const std::string& dest) {
  const std::string staged = SiblingName(dest, "new");
  RemoveTree(staged);
  if (!CopyTree(src, staged)) {
    RemoveTree(staged);
    return false;
  }
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(dest, ec))) {
    if (::rename(staged.c_str(), dest.c_str()) == 0) return true;
    RemoveTree(staged);
    return false;
  }
  // Swap the two trees in one step; the old one then sits at the staged name.
  if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, dest.c_str(), RENAME_EXCHANGE) == 0) {
    RemoveTree(staged);
    return true;
  }
  // No exchange on this file system: move the old tree aside, then the new
  // one in, and put the old one back should that fail.
  const std::string old = SiblingName(dest, "old");
  // A rename onto a folder that is not empty fails, so a leftover has to go first.
  RemoveTree(old);
  if (::rename(dest.c_str(), old.c_str()) != 0) {
    RemoveTree(staged);
    return false;
  }
  if (::rename(staged.c_str(), dest.c_str()) != 0) {
    ::rename(old.c_str(), dest.c_str());
    RemoveTree(staged);
    return false;
  }
  RemoveTree(old);
  return true;
}

// Readers of path see either the old file or the whole new one, since the text arrives by rename.
bool WriteFileAtomically(const std::string& path, const std::string& text, unsigned mode) {
  const std::string temp = SiblingName(path, "tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, as the loop might otherwise never end.
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // Sets the exact mode, which the umask could narrow if it were given to open.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) ok = false;
  // A close can report a write error that came late, so it decides too whether the rename happens.
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// Cuts at the last slash: "/a/b" gives "/a", "/a" gives "/" and "a" gives an empty string. "/"
// gives itself, so a loop climbing up has to stop there.
std::string ParentPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}
