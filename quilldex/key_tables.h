// Keys without a character read as 0 and then their scan code; the form
// editor and the list each turn the scan codes into codes of their own
// through a table of the console's named scan codes.
#pragma once

#include <span>

namespace quilldex {

struct ScanCodeKey {
  int scan = 0;  // one of dos::scan_code
  int code = 0;  // the code the key acts as
};

// The code of a scan code in the table, or `unlisted` for any other.
constexpr int TranslateScanCode(std::span<const ScanCodeKey> keys, int scan, int unlisted) {
  for (const ScanCodeKey& key : keys) {
    if (key.scan == scan) {
      return key.code;
    }
  }
  return unlisted;
}

}  // namespace quilldex
