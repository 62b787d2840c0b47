// A folder of a test's own for the files it makes, removed with all it holds when the test is
// done with it, whether the test passed or stopped at a failed check.
#pragma once

#include <string>

namespace harness {

class scratch_folder {
 public:
  /// Makes a new folder in the temporary directory, its name starting with `stem`; path() is
  /// empty when none could be made.
  explicit scratch_folder(const std::string& stem);
  ~scratch_folder();
  scratch_folder(const scratch_folder&) = delete;
  scratch_folder& operator=(const scratch_folder&) = delete;

  const std::string& path() const { return path_; }
  /// The path of `name` in the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace harness
