#pragma once
// A new output folder named with the PC's local date and time
// ("FmDownload_20151208_125752"), or a folder made sure to exist.

#include <cstddef>

namespace parvel {

// `path` (a buffer of `pathSize` bytes) holds a folder. With a `name`, makes a
// new sub-folder of it named "<name>_YYYYMMDD_hhmmss"; when that is taken,
// "_1" to "_99" are tried after it. Without a name, makes sure that the folder
// itself exists (an existing one is used). On success `path` holds the folder
// that exists now and the result is 0. On failure the message "Nemôžem
// vytvoriť adresár na zadanej ceste." has been shown, owned by the job's
// parent window, and the result is 1; `path` is unchanged.
//
// A folder whose path would not fit `path` whole is refused, never cut.
int createStampedFolder(char* path, std::size_t pathSize, const char* name);

// The same without the message, for a job that reports the failure as its
// own result (the progress dialog then shows it once, under the job's code).
int makeStampedFolder(char* path, std::size_t pathSize, const char* name);

} // namespace parvel
