/*
 * Keeps grid, window, cursor and colours in step as text is written. Window edges and cursor are
 * held as absolute 1-based positions, which stay inside the grid between calls. write() fills runs
 * of plain cells itself and leaves control characters to put(); both wrap through newline(), which
 * scrolls once the window's bottom row is reached.
 */
#include "platform/screen.h"

#include <algorithm>

namespace plat {

void Screen::reset() {
  left_ = 1, top_ = 1, right_ = cols, bottom_ = rows;
  fg_ = LIGHTGRAY;
  bg_ = BLACK;
  // Comes last because clear() fills only the current window, in the current colours.
  clear();
}

void Screen::clear() {
  for (int y = top_; y <= bottom_; ++y)
    for (int x = left_; x <= right_; ++x) cells_[idx(x, y)] = Cell{' ', fg_, bg_};
  cx_ = left_;
  cy_ = top_;
}

void Screen::gotoxy(int x, int y) {
  int ax = left_ + x - 1, ay = top_ + y - 1;
  if (x < 1 || y < 1 || ax > right_ || ay > bottom_) return;
  cx_ = ax;
  cy_ = ay;
}

void Screen::clreol() {
  for (int x = cx_; x <= right_; ++x) cells_[idx(x, cy_)] = Cell{' ', fg_, bg_};
}

void Screen::window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > cols || bottom > rows || left > right || top > bottom) return;
  left_ = left, top_ = top, right_ = right, bottom_ = bottom;
  cx_ = left_;
  cy_ = top_;
}

void Screen::scroll_up() {
  const auto row_start = [this](int y) { return cells_.begin() + idx(left_, y); };
  const int width = right_ - left_ + 1;
  if (width == cols) {  // the window's rows lie one after the other
    // The ranges overlap, but the destination starts earlier, so a forward copy is sound. A
    // one-row window copies nothing and is just blanked.
    std::copy(row_start(top_ + 1), row_start(bottom_) + width, row_start(top_));
  } else {
    for (int y = top_; y < bottom_; ++y) std::copy_n(row_start(y + 1), width, row_start(y));
  }
  std::fill_n(row_start(bottom_), width, Cell{' ', fg_, bg_});
}

void Screen::newline() {
  if (cy_ < bottom_)
    ++cy_;
  else
    scroll_up();
}

void Screen::put(char c) {
  switch (c) {
    case '\r':
      cx_ = left_;
      return;
    case '\n':
      newline();
      return;
    case '\a':
      return;
    case '\b':
      if (cx_ > left_) --cx_;
      return;
    default:
      break;
  }
  cells_[idx(cx_, cy_)] = Cell{c, fg_, bg_};
  // Wrapping is immediate: filling the window's bottom-right cell scrolls at once.
  if (++cx_ > right_) {
    cx_ = left_;
    newline();
  }
}

namespace {
bool moves_cursor(char c) {
  return c == '\r' || c == '\n' || c == '\a' || c == '\b';
}
}  // namespace

// As put() for each character, a run of plain characters within the row at once.
void Screen::write(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (moves_cursor(text[i])) {
      put(text[i++]);
      continue;
    }
    // At least 1, as the cursor never rests past right_; with cx_ 78 and right_ 80 it is 3. So
    // each pass consumes a character.
    const std::size_t room = static_cast<std::size_t>(right_ - cx_ + 1);
    std::size_t n = 0;
    while (n < room && i + n < text.size() && !moves_cursor(text[i + n])) ++n;
    Cell* cell = &cells_[idx(cx_, cy_)];
    for (std::size_t k = 0; k < n; ++k) cell[k] = Cell{text[i + k], fg_, bg_};
    i += n;
    cx_ += static_cast<int>(n);
    if (cx_ > right_) {
      cx_ = left_;
      newline();
    }
  }
}

std::string Screen::row(int y) const {
  std::string s;
  for (int x = 1; x <= cols; ++x) s += cells_[idx(x, y)].ch;
  // On a blank row npos + 1 wraps to 0, which erases everything.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string Screen::text() const {
  std::string out;
  int last = 0;
  for (int y = 1; y <= rows; ++y)
    if (!row(y).empty()) last = y;
  for (int y = 1; y <= last; ++y) {
    out += row(y);
    if (y < last) out += '\n';
  }
  return out;
}

}  // namespace plat
