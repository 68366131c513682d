#include "arraystore/testing/test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "arraystore/database_file.h"
#include "arraystore/file_format.h"
#include "arraystore/file_layer.h"

// The unit tests' working memory.
KOV_PROGRAM_POOL(50000)

namespace kov::testing {
namespace {

[[noreturn]] void throw_exit(int code) { throw ProgramExit{code}; }

void fixed_clock(DateTime& t) { t = kTestTime; }

}  // namespace

void StoreTest::SetUp() {
  reset_database_units();
  reset_global_areas();
  reset_text_state();
  set_console(&console);
  set_exit_handler(throw_exit);
  set_clock(fixed_clock);
  set_file_system(nullptr);
  char buf[4096];
  old_cwd_ = getcwd(buf, sizeof buf) ? buf : ".";
  std::string tmpl = (std::filesystem::temp_directory_path() / "kovtest.XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  ASSERT_NE(made, nullptr);
  folder = made;
  ASSERT_EQ(chdir(folder.c_str()), 0);
}

void StoreTest::TearDown() {
  reset_database_units();
  reset_text_state();
  set_console(nullptr);
  set_file_system(nullptr);
  set_clock(nullptr);
  set_exit_handler(nullptr);
  if (chdir(old_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd_;
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

int StoreTest::expect_stop(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.code;
  }
  ADD_FAILURE() << "the program did not stop";
  return -1;
}

std::string StoreTest::file_bytes(const std::string& name) const {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool StoreTest::file_exists(const std::string& name) const { return std::filesystem::exists(name); }

void StoreTest::write_file(const std::string& name, const std::string& bytes) const {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::int32_t file_word(const std::string& bytes, int record, int word) {
  std::size_t at = static_cast<std::size_t>(record - 1) * dbfile::kRecordBytes +
                   static_cast<std::size_t>(word - 1) * dbfile::kWordBytes;
  if (at + 4 > bytes.size()) {
    ADD_FAILURE() << "file has no word " << word << " of record " << record;
    return 0;
  }
  return dbfile::decode_word(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

}  // namespace kov::testing
