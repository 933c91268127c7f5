#pragma once

// The host's files as every writer of one takes them: POSIX only, errors as
// errno values. Nothing here knows DOS, the screen or the printer.

#include "host/descriptor_io.h"     // read_retrying, write_all
#include "host/file_descriptor.h"   // FileDescriptor
#include "host/file_replacement.h"  // the whole-file replace
#include "host/folders.h"           // the working folder, resolved paths, folder listings
#include "host/formatted_text.h"    // format_arguments
#include "host/outcome.h"           // Outcome: errno and refusal line
#include "host/shared_folders.h"    // the rule for links and shared folders; open_for_writing
#include "host/write_permission.h"  // write_access, is_read_only
