// Fuzzes the line parser of `tapkitchen script`: a script is text from anywhere (a file, a pipe),
// so every line must parse to a command or to an error, never crash, hang or throw, and a command
// is always a row of the command table that the line's first word names. Also checks the
// one-line escaping of answers: an escaped text never holds a line break, so one answer is
// always one line of output.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    app::ScriptParse parsed = app::ParseScriptLine(line);
    if (!parsed.command && parsed.error.empty()) {
      std::fprintf(stderr, "script_parser_fuzz: a line was refused without a reason\n");
      std::abort();
    }
    // A command is the row its first word names (or its first two, for "set pref" and the like).
    if (parsed.command && parsed.command->row) {
      const std::string_view word = parsed.command->row->word;
      const std::size_t begin = line.find_first_not_of(" \t");
      const std::size_t end_of_word = line.find_first_of(" \t\r", begin);
      const std::string_view said = line.substr(begin, end_of_word == std::string_view::npos
                                                           ? std::string_view::npos
                                                           : end_of_word - begin);
      if (said != word.substr(0, word.find(' '))) {
        std::fprintf(stderr, "script_parser_fuzz: a line ran as a command it does not name\n");
        std::abort();
      }
    }
    std::string error;
    (void)app::ParseTarget(line, &error);
    const std::string escaped = app::EscapeLine(line);
    if (escaped.find('\n') != std::string::npos || escaped.find('\r') != std::string::npos) {
      std::fprintf(stderr, "script_parser_fuzz: an escaped answer holds a line break\n");
      std::abort();
    }
    start = end + 1;
  }
  return 0;
}
