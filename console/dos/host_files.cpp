#include "console/dos/host_files.h"

#include <cerrno>

#include "console/dos/end_notices.h"
#include "console/dos/result_codes.h"

namespace dos {

int dos_result_of_open_error(int error_number) {
  switch (error_number) {
    case ENOENT:
      return result::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
      return result::path_not_found;
    case EMFILE:
    case ENFILE:
      return result::too_many_open_files;
    default:
      return result::access_denied;  // EACCES, EPERM, EROFS, EISDIR, ETXTBSY
  }
}

int dos_result_of_write_error(int error_number) {
  return error_number == EBADF ? result::invalid_handle : result::disk_write_error;
}

int dos_result_of(const host::Outcome& outcome) {
  if (!outcome.refusal.empty()) {
    note_refusal(outcome.refusal);
  }
  switch (outcome.error) {
    case 0:
      return result::success;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return result::disk_write_error;
    default:
      return dos_result_of_open_error(outcome.error);
  }
}

}  // namespace dos
