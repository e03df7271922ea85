/*
 * Plays bytes onto a grid 80 columns wide, so a test can ask what stands where. feed sorts the
 * bytes: printable ones go to put, simple controls move the cursor, and a finished escape sequence
 * goes to act with its numbers parsed. The parsing state lives in members, so a sequence may be
 * split over two calls. The cursor counts from 1 and is kept inside the grid, which lets put and
 * act index the cells without a check.
 */
#include "tests/support/caller_terminal.h"

#include <algorithm>

namespace wn::test {

constexpr int kColumns = 80;

CallerTerminal::CallerTerminal(int rows, Style style)
    : rows_(rows), style_(style), cells_(static_cast<size_t>(rows), std::string(kColumns, ' ')) {}

std::string CallerTerminal::text_at(int row, int column, size_t n) const {
  if (row < 1 || row > rows_ || column < 1 || column > kColumns) return {};
  return cells_[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(column - 1), n);
}

// The column stays as it is. On the bottom row the top row is dropped and a blank one added, so
// the grid keeps its height.
void CallerTerminal::line_feed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  cells_.erase(cells_.begin());
  cells_.emplace_back(kColumns, ' ');
}

void CallerTerminal::put(char c) {
  if (wrap_pending_) {
    wrap_pending_ = false;
    column_ = 1;
    line_feed();
  }
  cells_[static_cast<size_t>(row_ - 1)][static_cast<size_t>(column_ - 1)] = c;
  if (column_ < kColumns) {
    ++column_;
  } else if (style_ == Style::ansi_bbs) {
    column_ = 1;
    line_feed();
  } else {
    // The cursor stays on column 80 until another character comes, so a carriage return here goes
    // back over the same row.
    wrap_pending_ = true;
  }
}

void CallerTerminal::act(char final, const std::vector<int>& params) {
  // A missing or zero parameter takes the preset: ESC [ 5 H goes to row 5, column 1.
  auto param = [&](size_t i, int preset) {
    return i < params.size() && params[i] > 0 ? params[i] : preset;
  };
  wrap_pending_ = false;
  switch (final) {
    case 'A': row_ = std::max(1, row_ - param(0, 1)); break;
    case 'B': row_ = std::min(rows_, row_ + param(0, 1)); break;
    case 'C': column_ = std::min(kColumns, column_ + param(0, 1)); break;
    case 'D': column_ = std::max(1, column_ - param(0, 1)); break;
    case 'H':
    case 'f':
      row_ = std::clamp(param(0, 1), 1, rows_);
      column_ = std::clamp(param(1, 1), 1, kColumns);
      break;
    case 'J':
      for (std::string& r : cells_) r.assign(kColumns, ' ');
      if (style_ == Style::ansi_bbs) row_ = column_ = 1;
      break;
    case 'K':
      // Blanks from the cursor to the end of the row: at column 78 that is 80 - 78 + 1 = 3 cells.
      cells_[static_cast<size_t>(row_ - 1)].replace(
          static_cast<size_t>(column_ - 1), static_cast<size_t>(kColumns - column_ + 1),
          static_cast<size_t>(kColumns - column_ + 1), ' ');
      break;
    case 's': saved_row_ = row_, saved_column_ = column_; break;
    case 'u': row_ = saved_row_, column_ = saved_column_; break;
    default: break;  // colours and reports change no cell
  }
}

void CallerTerminal::feed(std::string_view bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (escape_ == 1) {
      escape_ = c == '[' ? 2 : 0;
      params_.clear();
      continue;
    }
    if (escape_ == 2) {
      if ((c >= '0' && c <= '9') || c == ';' || c == '?') {
        params_ += c;
        continue;
      }
      std::vector<int> params;
      int n = 0;
      bool digits = false;
      for (char p : params_) {
        // An empty field counts as 0, so ";7" before H gives 0 and 7, which act takes as row 1,
        // column 7.
        if (p == ';') {
          params.push_back(digits ? n : 0);
          n = 0, digits = false;
        } else if (p >= '0' && p <= '9') {
          n = n * 10 + (p - '0'), digits = true;
        }
      }
      params.push_back(digits ? n : 0);
      escape_ = 0;
      act(c, params);
      continue;
    }
    switch (b) {
      case 0x1B: escape_ = 1; break;
      case '\r': column_ = 1, wrap_pending_ = false; break;
      case '\n':
        wrap_pending_ = false;
        line_feed();
        break;
      case '\b': column_ = std::max(1, column_ - 1), wrap_pending_ = false; break;
      case '\a':
      case 0: break;
      default:
        if (b < 0x20 && style_ == Style::xterm) break;  // skipped
        put(c);
    }
  }
}

}  // namespace wn::test
