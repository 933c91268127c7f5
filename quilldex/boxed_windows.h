// Cells and attributes written straight into the video memory, framed boxes
// with a centred title, saved and restored screen rectangles, and the cursor
// shape. Nothing here scrolls the screen or moves the console cursor unless
// said.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/system_services.h"

namespace quilldex {

inline constexpr std::uint8_t SayAttribute = 0x07;  // light grey on black
inline constexpr std::uint8_t GetAttribute = 0x70;  // black on light grey

// Box styles: 1 single line, 2 double line, any other no border.
inline constexpr int no_border_style = 0;
inline constexpr int single_line_style = 1;
inline constexpr int double_line_style = 2;

// The horizontal line of a style; a blank for a style without border.
std::uint8_t HorizontalCharacter(int style);

// Columns and rows are screen positions counted from 1. A text that runs
// past column 80 goes on in column 1 of the next row.
void PutCells(int column, int row, std::string_view text, std::uint8_t attribute);
void PaintAttribute(int column, int row, int count, std::uint8_t attribute);
// PutCells in SayAttribute, then the console cursor just after the text.
void PutTextAt(int column, int row, std::string_view text);

// Clears the rectangle in SayAttribute, which stays the console's current
// attribute, draws the frame of the style and the title centred on the top
// row.
void DrawBox(int left, int top, int right, int bottom, int style, std::string_view title);

struct SavedRegion {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  dos::MemoryBlock cells;  // empty when nothing was saved
  std::uint16_t size = 0;  // bytes held, two per cell
};

inline constexpr int current_window_edge = 255;

// Any edge of 255 stands for the console's current window. Saves nothing,
// silently, when the memory for the cells cannot be had.
void SaveRegion(int left, int top, int right, int bottom, SavedRegion& region);
void RestoreRegion(SavedRegion& region);

inline constexpr std::uint16_t hidden_cursor_shape = 0x2020;

std::uint16_t SaveCursorShape();
void HideCursor();
void RestoreCursorShape(std::uint16_t saved_shape);

}  // namespace quilldex
