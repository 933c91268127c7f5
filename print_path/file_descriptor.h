#pragma once

#include "host/file_descriptor.h"

namespace print_path {

using host::FileDescriptor;

}  // namespace print_path
