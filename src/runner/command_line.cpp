/*
 * Converts the split command line from UTF-16 to UTF-8, decoding one code point at a time and
 * writing it as one to four bytes.
 */
#include "runner/command_line.h"

#include "runner/runner_system.h"

namespace orvo::runner {

std::string wideToUtf8(const char16_t* text) {
  if (!text) return {};
  std::string out;
  for (const char16_t* at = text; *at; ++at) {
    char32_t point = *at;
    if (point >= 0xD800 && point <= 0xDBFF) {
      // Reading one unit ahead stays inside the text: at its end this is the closing zero, which
      // fails the range check.
      const char16_t low = at[1];
      if (low < 0xDC00 || low > 0xDFFF) return {};  // a high surrogate without its low half
      // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
      ++at;
    } else if (point >= 0xDC00 && point <= 0xDFFF) {
      return {};  // a low surrogate on its own
    }
    if (point < 0x80) {
      out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (point >> 6)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      // For example U+20AC becomes E2 82 AC.
      out.push_back(static_cast<char>(0xE0 | (point >> 12)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (point >> 18)));
      out.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }
  return out;
}

std::vector<std::string> readCommandLineArguments(RunnerSystem& system) {
  const std::optional<std::vector<std::u16string>> line = system.commandLine();
  std::vector<std::string> arguments;
  if (!line || line->empty()) return arguments;
  // Index 0 is the program name. An argument that is not valid UTF-16 stays in the list as an
  // empty text, so the later ones keep their positions.
  for (std::size_t i = 1; i < line->size(); ++i) arguments.push_back(wideToUtf8((*line)[i].c_str()));
  return arguments;
}

}  // namespace orvo::runner
