#pragma once
#include <string>

// A small exFAT file system, as on a USB stick, mounted through FUSE from an image on a
// loop device for the life of the object: a folder with no hard links and no atomic
// no-replace rename. ok() is false (why() says why) where the tools or rights are missing.
class ExfatStick {
 public:
  ExfatStick();
  ~ExfatStick();
  ExfatStick(const ExfatStick&) = delete;
  ExfatStick& operator=(const ExfatStick&) = delete;
  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  const std::string& dir() const { return mount_dir_; }

 private:
  std::string base_, mount_dir_, loop_, why_;
  bool mounted_ = false;
};
