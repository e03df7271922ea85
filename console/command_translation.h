#pragma once
// The translation file: words the caller types at a command prompt turned
// into other words, a display file ("DISP-") or an external program
// ("EXEC-"), each from a minimum security level.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wn {
struct ConsoleContext;

struct TranslationLine {
  int16_t level = 0;
  std::string word;
  std::string translation;
};

// One line of a translation file: LEVEL WORD TRANSLATION, everything from
// the first ";" a comment. nullopt for a line with nothing but a comment.
std::optional<TranslationLine> parse_translation_line(std::string_view line);

// Takes the caller's next word and, when `file_name` (or its variant for
// the caller's language) has a line for it, acts on the translation; the
// resulting word goes back in front of the typed-ahead words.
void translate_command(ConsoleContext& d, const std::string& file_name);

}  // namespace wn
