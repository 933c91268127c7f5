// Forms of character entry fields: SayGet registers a field bound to a
// string variable and shows it, ReadGets hands the keyboard to the field
// editor until the form is left and stores the values back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/system_services.h"
#include "quilldex/boxed_windows.h"
#include "quilldex/fatal_error.h"

namespace quilldex {

inline constexpr std::uint8_t character_field_kind = 6;
inline constexpr std::size_t most_fields = 128;

// How the form was left, in ReadExitCode.
inline constexpr std::uint8_t left_forwards = 0;  // also Ctrl-End / Ctrl-W
inline constexpr std::uint8_t left_by_ctrl_q = 1;
inline constexpr std::uint8_t left_by_escape = 2;
inline constexpr std::uint8_t left_backwards = 254;     // -2 read as signed
inline constexpr std::uint8_t left_by_page_down = 255;  // -1 read as signed

// Cursor shapes of the two typing modes.
inline constexpr std::uint16_t overwrite_cursor_shape = 0x0607;
inline constexpr std::uint16_t insert_cursor_shape = 0x0407;

struct GetField {
  dos::MemoryBlock prompt;  // the field's own copy of the prompt, from DOS memory
  std::size_t promptLength = 0;
  std::uint8_t sayAttribute = 0;
  std::uint8_t getAttribute = 0;
  int row = 0;
  int column = 0;
  int dataColumn = 0;
  std::string* value = nullptr;  // the caller's variable
  int endColumn = 0;
  std::uint8_t kind = character_field_kind;
  int index = 0;
  int length = 0;
};

struct FormState {
  std::uint8_t SayAttribute = quilldex::SayAttribute;
  std::uint8_t GetAttribute = quilldex::GetAttribute;
  std::uint8_t ActiveAttribute = 0;  // 0: the field being edited shows in GetAttribute
  bool OverwriteMode = true;         // kept from one ReadGets to the next
  bool EscapeEnabled = false;
  bool UnhighlightAfterRead = true;
  std::vector<GetField> GetList;
  std::uint8_t ReadExitCode = 0;
};

// Registers a field at the end of the list and shows its prompt and value.
// A width of 0 takes the variable's length. The variable must outlive the
// next ReadGets.
void SayGet(FormState& form, FatalError& error, int column, int row, std::string_view prompt, std::string& value,
            std::uint8_t kind, int width, int decimals);
void EnableEscape(FormState& form);
// Edits the registered fields, stores their values (each exactly as long as
// its field), sets ReadExitCode and discards the list.
void ReadGets(FormState& form);

}  // namespace quilldex
