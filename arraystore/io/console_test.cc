#include <cerrno>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "arraystore/base/file_layer.h"
#include "arraystore/io/program_end.h"
#include "arraystore/io/textio.h"
#include "arraystore/testing/test_support.h"

namespace kov {
namespace {

using kov::testing::StoreTest;

enum class Op { Record, Prompt, Read, Close, Stop, StopWithoutText };
struct Step {
  Op op;
  const char* text = "";
};

class ConsoleTest : public StoreTest {
 protected:
  // Runs the steps; returns the exit code of a stop, -1 when none.
  int run(const std::vector<Step>& steps) {
    static const Layout record(R"((A))");
    static const Layout prompt(R"((A, \))");
    for (const Step& s : steps) {
      switch (s.op) {
        case Op::Record: write_formatted(6, record, {s.text}); break;
        case Op::Prompt: write_formatted(0, prompt, {s.text}); break;
        case Op::Read: {
          std::int32_t v = 0;
          read_list(0, {InItem::integer(v)});
          EXPECT_EQ(v, 5);
          break;
        }
        case Op::Close: close_console_unit(0); break;
        case Op::Stop: return expect_stop([&] { STOP(s.text); });
        case Op::StopWithoutText: return expect_stop([] { STOP(); });
      }
    }
    return -1;
  }
};

TEST_F(ConsoleTest, LineBreaksWithSharedAndSeparateMarks) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* shared;    // standard input and output both terminals
    const char* separate;  // either redirected
  } cases[] = {
      {"first record, then the next", {{Op::Record, " A"}, {Op::Record, " B"}}, "A\r\nB", "A\r\nB"},
      {"page record as the first output",
       {{Op::Record, "1"}, {Op::Record, " X"}},
       "\r\n\f\b \r\r\nX",
       "\r\n\f\b \r\r\nX"},
      {"page record with text", {{Op::Record, " A"}, {Op::Record, "1TITLE"}}, "A\r\n\f\b \rTITLE",
       "A\r\n\f\b \rTITLE"},
      {"empty record", {{Op::Record, " A"}, {Op::Record, ""}, {Op::Record, " B"}}, "A\r\n\r\nB",
       "A\r\n\r\nB"},
      {"blank record", {{Op::Record, " A"}, {Op::Record, " "}, {Op::Record, " B"}}, "A\r\n\r\nB",
       "A\r\n\r\nB"},
      {"prompt, read, record", {{Op::Prompt, " X="}, {Op::Read}, {Op::Record, " Y"}}, "X=Y", "X= Y"},
      {"output, read, record", {{Op::Record, " A"}, {Op::Read}, {Op::Record, " B"}}, "A\r\nB", "A\r\nB"},
      {"read first", {{Op::Read}, {Op::Record, " A"}}, "A", "A"},
      {"two prompts and reads",
       {{Op::Prompt, " 1 A(1,1)="}, {Op::Read}, {Op::Prompt, " 1 A(2,1)="}, {Op::Read}, {Op::Record, " END"}},
       "1 A(1,1)=1 A(2,1)=END",
       "1 A(1,1)= 1 A(2,1)= END"},
      {"page record after a prompt and its read",
       {{Op::Prompt, " X="}, {Op::Read}, {Op::Record, "1"}},
       "X=\r\n\f\b \r",
       "X=1"},
      {"stop after output", {{Op::Record, " A"}, {Op::Stop, "DONE."}}, "A\r\nDONE.\r\n\r\n",
       "A\r\nDONE.\r\n\r\n"},
      {"stop after closing the console", {{Op::Record, " A"}, {Op::Close}, {Op::Stop, "DONE."}},
       "A\r\nDONE.\r\n", "A\r\nDONE.\r\n"},
      {"closing twice", {{Op::Record, " A"}, {Op::Close}, {Op::Close}, {Op::Record, " B"}}, "A\r\nB",
       "A\r\nB"},
      {"closing with no open line", {{Op::Close}, {Op::Record, " A"}}, "A", "A"},
      {"stop without a text", {{Op::StopWithoutText}}, "Stop - Program terminated.\r\n",
       "Stop - Program terminated.\r\n"},
      {"stop after a prompt and its read",
       {{Op::Prompt, " X="}, {Op::Read}, {Op::Stop, "DONE."}},
       "X=DONE.\r\n",
       "X=\r\nDONE.\r\n\r\n"},
  };
  for (const Case& c : cases) {
    for (bool shared : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (shared ? " (shared marks)" : " (separate marks)"));
      reset_text_state();
      console.out.clear();
      console.input = {"5", "5", "5"};
      console.shared = shared;
      int code = run(c.steps);
      EXPECT_EQ(console.out, shared ? c.shared : c.separate);
      if (c.steps.back().op == Op::Stop || c.steps.back().op == Op::StopWithoutText) {
        EXPECT_EQ(code, 0);
      }
    }
  }
}

TEST_F(ConsoleTest, FailureMessageAndEndOfLine) {
  static const Layout record(R"((A))");
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared marks" : "separate marks");
    reset_text_state();
    console.out.clear();
    console.shared = shared;
    console.input = {"abc"};
    write_formatted(6, record, {" A"});
    std::int32_t v = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(expect_stop([&] { read_list(0, {InItem::integer(v)}); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "KOV: READ on unit 0 failed: not an integer: \"abc\"\n");
    EXPECT_EQ(console.out, "A\r\n");  // no stop text
  }
}

TEST_F(ConsoleTest, DefaultUnitInMessages) {
  double x = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_list(kDefaultUnit, {InItem::real(x)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: READ on unit * failed: end of input\n");
  EXPECT_EQ(console.out, "");
}

// Every write of a file fails as on a full disk.
class FullDisk : public PosixFileSystem {
 public:
  ssize_t write(int, const void*, std::size_t) override {
    errno = ENOSPC;
    return -1;
  }
};

TEST_F(ConsoleTest, FailingTextUnitAtTheEndOfTheProgramEndsOnce) {
  FullDisk disk;
  set_file_system(&disk);
  open_text_output(kTextUnit, "T3.ASC");
  write_list(kTextUnit, {5});  // held in the buffer until the end
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([] { STOP("DONE."); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: WRITE on unit 16 failed: No space left on device\n");
  EXPECT_EQ(console.out, "DONE.\r\n");
  set_file_system(nullptr);
  // The unit was disconnected before its records were written.
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([] { write_list(kTextUnit, {6}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: WRITE on unit 16 failed: the unit is not connected\n");
}

TEST_F(ConsoleTest, FailureWhileAFailureEnds) {
  FullDisk disk;
  set_file_system(&disk);
  open_text_output(kTextUnit, "T3.ASC");
  write_list(kTextUnit, {5});
  std::int32_t v = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { read_list(0, {InItem::integer(v)}); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "KOV: READ on unit 0 failed: end of input\n"
            "KOV: WRITE on unit 16 failed: No space left on device\n");
}

// An allocation of the store that fails ends the program as a failed
// statement does (the output shown first, then the message, exit code 1),
// never through std::terminate. A failure while that end runs ends the
// program at once. Linking the store sets no new-handler.
TEST_F(ConsoleTest, AnAllocationFailureEndsTheProgramWithAMessage) {
  EXPECT_EQ(std::get_new_handler(), nullptr);
  static const Layout record(R"((A, \))");
  write_formatted(6, record, {" A"});
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { store_out_of_memory(); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: memory allocation failed: out of memory\n");
  EXPECT_EQ(console.out, "A\r\n");  // no stop text, the open line ended
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { store_out_of_memory(); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  reset_text_state();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([&] { store_out_of_memory(); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: memory allocation failed: out of memory\n");
}

// An allocation that fails inside a statement of the store (here in the
// file layer under the text unit's open) is reported so, not thrown to the
// caller: operator new, out of memory, calls the new-handler in force and
// throws only when there is none. Outside the store the program's own
// handler (none here) is in force again.
TEST_F(ConsoleTest, AnAllocationFailureInsideTheStoreIsNotThrownToTheCaller) {
  struct NoMemory : PosixFileSystem {
    int open(const char*, int, int) override {
      const std::new_handler handler = std::get_new_handler();
      if (!handler) throw std::bad_alloc();
      handler();
      return -1;
    }
  } no_memory;
  set_file_system(&no_memory);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(expect_stop([] { open_text_output(kTextUnit, "T3.ASC"); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "KOV: memory allocation failed: out of memory\n");
  EXPECT_EQ(std::get_new_handler(), nullptr);
  set_file_system(nullptr);
}

}  // namespace
}  // namespace kov
