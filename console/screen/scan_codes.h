// The scan codes that follow the 0 of a key without a character.
#pragma once

namespace dos::scan_code {

inline constexpr int shift_tab = 15;
inline constexpr int f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int f2 = 60;
inline constexpr int f3 = 61;
inline constexpr int f4 = 62;
inline constexpr int f5 = 63;
inline constexpr int f6 = 64;
inline constexpr int f7 = 65;
inline constexpr int f8 = 66;
inline constexpr int f9 = 67;
inline constexpr int f10 = 68;
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int page_up = 73;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int page_down = 81;
inline constexpr int insert = 82;
inline constexpr int del = 83;
inline constexpr int ctrl_left = 115;
inline constexpr int ctrl_right = 116;
inline constexpr int ctrl_end = 117;
inline constexpr int ctrl_page_down = 118;
inline constexpr int ctrl_home = 119;
inline constexpr int ctrl_page_up = 132;
inline constexpr int f11 = 133;
inline constexpr int ctrl_up = 141;
inline constexpr int ctrl_down = 145;

}  // namespace dos::scan_code
