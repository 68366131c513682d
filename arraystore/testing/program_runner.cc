#include "arraystore/testing/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace kov::testing {

ProgramFolder::ProgramFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "kovrun.XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

ProgramFolder::~ProgramFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ProgramRun ProgramFolder::run(const std::string& binary, const std::string& input) const {
  const std::string in = path_ + "/.stdin", out = path_ + "/.stdout", err = path_ + "/.stderr";
  write(".stdin", input);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int fi = open(in.c_str(), O_RDONLY);
    int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0 || chdir(path_.c_str()) != 0) _exit(127);
    dup2(fi, 0);
    dup2(fo, 1);
    dup2(fe, 2);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProgramRun r;
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read(".stdout");
  r.err = read(".stderr");
  for (const char* f : {".stdin", ".stdout", ".stderr"}) std::filesystem::remove(path_ + "/" + f);
  return r;
}

std::string ProgramFolder::read(const std::string& name) const {
  std::ifstream f(path_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool ProgramFolder::exists(const std::string& name) const {
  return std::filesystem::exists(path_ + "/" + name);
}

void ProgramFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream f(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::vector<std::string> ProgramFolder::files() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string mask_datetimes(const std::string& text) {
  static const std::regex stamp(R"(\d\d:\d\d:\d\d [AP]M, [A-Z]+ [ \d]\d, \d{4} *)");
  std::string result;
  auto begin = std::sregex_iterator(text.begin(), text.end(), stamp);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    result.append(text, last, static_cast<std::size_t>(it->position()) - last);
    result.append(static_cast<std::size_t>(it->length()), '#');
    last = static_cast<std::size_t>(it->position() + it->length());
  }
  result.append(text, last, std::string::npos);
  return result;
}

}  // namespace kov::testing
