// Everything one run of the converter keeps, handed whole to the steps of
// its flow; a run starts with a fresh one.
#pragma once

#include <string>

#include "quilldex/dbf_table.h"
#include "quilldex/fatal_error.h"
#include "quilldex/field_entry.h"
#include "quilldex/file_picker.h"
#include "quilldex/record_export.h"

namespace quilldex {

struct Quilldex {
  int ResultCode = 0;
  bool ExitRequested = false;
  std::string SourcePath;       // kept from one conversion to the next
  std::string DestinationPath;  // kept from one conversion to the next
  std::string TableName;
  std::string OutputName;
  DbfTable Table;
  OutputFile Output;
  FatalError Error;
  FormState Form;
  PickerState Picker;
};

}  // namespace quilldex
