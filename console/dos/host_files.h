// The host's file calls as the DOS file services take them: host/'s errno
// answers turned into DOS result numbers, and its refusals kept for the
// user.
#pragma once

#include <string>

#include "host/descriptor_io.h"
#include "host/outcome.h"

namespace dos {

using host::read_retrying;
using host::write_all;

int dos_result_of_open_error(int error_number);
int dos_result_of_write_error(int error_number);
// The DOS result of a host operation that may have failed in its open or
// in its writes; a refusal of the shared-folder rule is kept for the end
// of the program.
int dos_result_of(const host::Outcome& outcome);

}  // namespace dos
