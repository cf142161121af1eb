/*
 * Creates a uniquely named folder under the system temporary folder and removes it with its
 * contents on destruction unless keep() was called. write and read use the free writeFile and
 * readFile on file(name).
 */
#include "support/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace testing_support {

TempFolder::TempFolder(const std::string& tag) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  // When no temporary folder is known, path_ stays empty.
  if (ec) return;
  // As mkdtemp, in portable terms: creating the folder is the test that the name is free.
  thread_local std::mt19937 random{std::random_device{}()};  // folders are made from several threads
  const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = tag + "-";
    // Six characters drawn from 62; the minus one leaves out the array's terminating null.
    for (int i = 0; i < 6; ++i) name += letters[random() % (sizeof letters - 1)];
    const std::filesystem::path candidate = temp / name;
    // create_directory returns false without an error when the name is taken, so the loop tries
    // another name, up to 100 names in all.
    if (std::filesystem::create_directory(candidate, ec)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, ec);
      path_ = candidate.string();
      return;
    }
    // Any real error gives up, leaving path_ empty.
    if (ec) return;
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Removal errors are ignored, since a destructor cannot report them.
  if (!keep_ && !path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& text) const { writeFile(file(name), text); }

std::string TempFolder::read(const std::string& name) const { return readFile(file(name)); }

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // A file that cannot be opened reads as an empty string.
  text << in.rdbuf();
  return text.str();
}

}  // namespace testing_support
