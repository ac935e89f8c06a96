// The 80x25 text screen as a grid of cells, with the DOS console's rules for written
// text. It is the single truth of what the user sees: the terminal only mirrors it, and
// tests read it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum Colour : std::uint8_t {
  BLACK = 0,
  BLUE,
  GREEN,
  CYAN,
  RED,
  MAGENTA,
  BROWN,
  LIGHTGRAY,
  DARKGRAY,
  LIGHTBLUE,
  LIGHTGREEN,
  LIGHTCYAN,
  LIGHTRED,
  LIGHTMAGENTA,
  YELLOW,
  WHITE
};

struct Cell {
  char ch = ' ';
  std::uint8_t fg = LIGHTGRAY;
  std::uint8_t bg = BLACK;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  static constexpr int cols = 80;
  static constexpr int rows = 25;

  Screen() { reset(); }

  // Colour text mode: whole-screen window, light grey on black, cleared.
  void reset();
  void clear();
  // Cursor positions are 1-based and relative to the window; a position outside the
  // window leaves the cursor where it was.
  void gotoxy(int x, int y);
  void clreol();
  void textcolor(int c) { fg_ = static_cast<std::uint8_t>(c & 15); }
  void textbackground(int c) { bg_ = static_cast<std::uint8_t>(c & 7); }
  // A window that does not fit the 80x25 screen is refused and changes nothing.
  void window(int left, int top, int right, int bottom);
  // "\r" returns to column 1, "\n" moves down a row without returning, text past the
  // right edge continues on the next row and the bottom row scrolls the window up.
  void write(std::string_view text);
  void put(char c);

  int wherex() const { return cx_ - left_ + 1; }
  int wherey() const { return cy_ - top_ + 1; }
  int fg() const { return fg_; }
  int bg() const { return bg_; }
  // Absolute, 1-based.
  const Cell& at(int x, int y) const { return cells_[idx(x, y)]; }
  int cursor_x() const { return cx_; }
  int cursor_y() const { return cy_; }

  // Row y (1-based) as text, trailing blanks removed.
  std::string row(int y) const;
  // All 25 rows, trailing blanks removed, joined by "\n"; trailing empty rows dropped.
  std::string text() const;

 private:
  static int idx(int x, int y) { return (y - 1) * cols + (x - 1); }
  void newline();
  void scroll_up();

  std::array<Cell, cols * rows> cells_{};
  int left_ = 1, top_ = 1, right_ = cols, bottom_ = rows;
  int cx_ = 1, cy_ = 1;  // absolute
  std::uint8_t fg_ = LIGHTGRAY, bg_ = BLACK;
};

}  // namespace plat
