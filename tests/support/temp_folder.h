// A fresh folder under the system's temporary folder, removed with all in it when the owner
// goes, unless it is to be kept for a look after a failure.
#pragma once

#include <string>

namespace testing_support {

class TempFolder {
 public:
  // <temp>/<tag>-XXXXXX; an empty path() when no folder could be made.
  explicit TempFolder(const std::string& tag = "test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  void keep() { keep_ = true; }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;

 private:
  std::string path_;
  bool keep_ = false;
};

void writeFile(const std::string& path, const std::string& text);
std::string readFile(const std::string& path);

}  // namespace testing_support
