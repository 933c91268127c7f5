// One resident copy per user. The copy holds a lock on "lasergraphy.pid"
// beside its request socket, which names its process id; a second start
// finds the lock taken, and the stop command finds the copy to end there.
#pragma once

#include <sys/types.h>

#include <string>

#include "print_path/file_descriptor.h"

namespace lasergraphy {

struct ClaimedCopy {
  print_path::FileDescriptor process_id_file{};  // locked while the copy lives
  bool already_installed = false;
  std::string problem{};  // why the file cannot be claimed
};

// Claims the folder's process id file, which the private request folder
// must already hold or be able to hold.
ClaimedCopy claim_resident_copy(const std::string& directory);
// Writes the process id of the copy that holds the lock.
bool write_process_id(int process_id_file, pid_t copy);
// Removes the copy's socket and process id file as it ends.
void remove_resident_files(const std::string& directory);

// Ends the user's resident copy, waiting for it to go. Returns the exit code
// of the command; messages go to standard error.
int stop_resident_copy(const std::string& directory);
// Says whether a copy is installed and, when it is, its printer and last
// jobs on standard output. The exit code is 1 when none is installed.
int show_resident_status(const std::string& directory);

}  // namespace lasergraphy
