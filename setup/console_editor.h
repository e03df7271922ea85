#pragma once
// The console line editor that reads every answer: a line of at most 126
// characters, ended by Enter. Backspace removes the last character, Esc
// clears the line; other keys past the 126th are ignored until Enter.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wn::setup {

inline constexpr size_t kEditorLineMax = 126;

inline constexpr uint8_t kKeyBackspace = 8;
inline constexpr uint8_t kKeyEnter = 13;
inline constexpr uint8_t kKeyEsc = 27;

struct ConsoleEditor {
  std::string line;  // code page 437, as typed
};

enum class EditAction {
  kIgnored,  // nothing changed
  kAdded,    // the key was appended: echo it
  kErased,   // characters were removed from the end: erase `erased` of them
  kEnter,    // the line is complete
};

struct EditResult {
  EditAction action = EditAction::kIgnored;
  size_t erased = 0;
};

// Applies one key to the line.
EditResult edit_key(ConsoleEditor& editor, uint8_t key);

}  // namespace wn::setup
