// The editor entered with "0" from a menu page: it replaces the title or all
// ten lines of an entry in memory, and "<7> Update Data" saves the menu.
#pragma once

#include <optional>
#include <string>

#include "kalmo/kalmo_state.h"

namespace kalmo {

// Returns to the menu after "0", or after "7" has saved "KALMO.DAT".
void run_editor(KalmoState& state);
void show_editor_footer(const KalmoState& state);
void edit_title(KalmoState& state);
void edit_entry(MenuEntry& entry);

// What a prompt keeps of a typed line: at most 68 characters, so that the
// LF added after it still fits, and no control characters (zero, Ctrl-Z,
// CR, LF, Esc and the rest). The end of input counts as an empty line.
void store_typed_line(TextField& field, const std::optional<std::string>& typed);

}  // namespace kalmo
