#include "scratch_folder.h"

#include <filesystem>
#include <system_error>

#include <stdlib.h>

namespace harness {

scratch_folder::scratch_folder(const std::string& stem) {
  std::string name = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  if (mkdtemp(name.data())) path_ = name;
}

scratch_folder::~scratch_folder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // A folder a test made unreadable would keep what it holds.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace harness
