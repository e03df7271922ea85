/*
 * Applies a key to the line and reports how many characters the caller must rub out, since nothing
 * is drawn here.
 */
#include "setup/console_editor.h"

namespace wn::setup {

EditResult edit_key(ConsoleEditor& editor, uint8_t key) {
  switch (key) {
    case kKeyEnter: return {EditAction::kEnter, 0};
    case kKeyBackspace:
      if (editor.line.empty()) return {};
      editor.line.pop_back();
      return {EditAction::kErased, 1};
    case kKeyEsc: {
      size_t n = editor.line.size();
      editor.line.clear();
      return n == 0 ? EditResult{} : EditResult{EditAction::kErased, n};
    }
    default:
      // Enter, Backspace and Esc are handled above, so they still work on a full line.
      if (editor.line.size() >= kEditorLineMax) return {};
      editor.line += static_cast<char>(key);
      return {EditAction::kAdded, 0};
  }
}

}  // namespace wn::setup
