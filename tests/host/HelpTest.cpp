// wall-host --help prints every option the README names, each on a line of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace {

// Runs a command through the shell and hands back its standard output, read in blocks until end of
// file. The status is the raw value from pclose, and it is left untouched when popen fails, which
// is why both tests start it at -1.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  status = ::pclose(p);
  return out;
}

TEST(HostHelp, EveryOptionTheReadmeNamesHasALineOfItsOwn) {
  int status = -1;
  // The single quotes keep a program path with spaces as one shell word. Dropping stderr means the
  // help must arrive on stdout to count.
  const std::string help = RunCommand(std::string("'") + TAVRO_WALL_HOST + "' --help 2>/dev/null", status);
  EXPECT_EQ(status, 0);

  std::ifstream in(std::string(TAVRO_SOURCE_DIR) + "/README.md");
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The options the README gives in backticks, as `--name`.
  std::set<std::string> named;
  const std::regex option("`(--[a-z-]+)");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), option); it != std::sregex_iterator(); ++it)
    named.insert((*it)[1]);
  ASSERT_GE(named.size(), 8u) << "the README lists the host's options";
  for (const char* name : {"--headless", "--seconds", "--out", "--size", "--fps", "--effect-off", "--log",
                                  "--stats", "--install"})
    named.insert(name);
  for (const std::string& name : named) {
    // The space or comma after the name stops a longer option from standing in for a shorter one.
    // A lowercase letter must follow on the same line, so "  --fps N" alone fails.
    const std::regex line("(^|\n)  " + name + "[ ,][^\n]*[a-z][^\n]*");
    EXPECT_TRUE(std::regex_search(help, line)) << name << " has no line of its own in:\n" << help;
  }
}

TEST(HostHelp, AnUnknownOptionIsAUsageError) {
  int status = -1;
  const std::string out = RunCommand(std::string("'") + TAVRO_WALL_HOST + "' --no-such-option 2>&1", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("usage: wall-host"), std::string::npos) << out;
}

}  // namespace
