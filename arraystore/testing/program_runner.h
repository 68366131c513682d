// End-to-end test support: runs a real program binary in a fresh temporary
// folder with standard input from a file, and collects what it leaves.
#pragma once

#include <string>
#include <vector>

namespace kov::testing {

struct ProgramRun {
  int exit_code = -1;   // -1: did not exit normally
  std::string out;      // standard output, byte for byte
  std::string err;      // standard error
};

class ProgramFolder {
 public:
  ProgramFolder();   // a new empty temporary folder
  ~ProgramFolder();  // removed with everything in it
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  // Runs `binary` in the folder with `input` as its standard input. A run
  // still going after `timeout_seconds` (0: no limit) is killed, and gives
  // exit code -1.
  ProgramRun run(const std::string& binary, const std::string& input = "",
                 unsigned timeout_seconds = 0) const;

  const std::string& path() const { return path_; }
  std::string read(const std::string& name) const;  // "" when missing
  bool exists(const std::string& name) const;
  void write(const std::string& name, const std::string& bytes) const;
  // The names of the files in the folder, sorted.
  std::vector<std::string> files() const;

 private:
  std::string path_;
};

// Replaces every date-time text of the listings ("01:05:09 PM, DECEMBER 21,
// 2026" and its blank fill) with the same number of '#'.
std::string mask_datetimes(const std::string& text);

}  // namespace kov::testing
