/*
 * Builds a throwaway exFAT volume step by step: check the tools, make a scratch folder, format an
 * image, attach it to a loop device, mount that. The first step to fail leaves its reason in why_
 * and ends the work; the destructor undoes, in reverse, the steps whose members were set.
 */
#include "support/exfat_stick.h"

#include <stdio.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace {
bool sh(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

std::string first_line_of(const std::string& cmd) {
  FILE* p = popen((cmd + " 2>/dev/null").c_str(), "r");
  if (!p) return "";
  char buf[256] = "";
  if (!std::fgets(buf, sizeof buf, p)) buf[0] = '\0';
  pclose(p);
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}
}  // namespace

ExfatStick::ExfatStick() {
  if (!sh("command -v mkfs.exfat && command -v mount.exfat-fuse && command -v losetup")) {
    why_ = "needs mkfs.exfat, mount.exfat-fuse (exfatprogs, exfat-fuse) and losetup";
    return;
  }
  char templ[] = "/tmp/talvex-stick-XXXXXX";
  if (!mkdtemp(templ)) {
    why_ = "no scratch folder";
    return;
  }
  base_ = templ;
  std::string image = base_ + "/stick.img";
  mount_dir_ = base_ + "/mnt";
  if (!sh("truncate -s 16M " + image + " && mkfs.exfat " + image + " && mkdir " + mount_dir_)) {
    why_ = "cannot make an exFAT image";
    return;
  }
  // losetup prints the device it picked, such as /dev/loop0; no output means that it failed.
  loop_ = first_line_of("losetup -f --show " + image);
  if (loop_.empty()) {
    why_ = "no loop device (run as root)";
    return;
  }
  mounted_ = sh("mount.exfat-fuse " + loop_ + " " + mount_dir_);
  if (!mounted_) why_ = "cannot mount exFAT through FUSE";
}

ExfatStick::~ExfatStick() {
  // A mounted device is busy, so the unmount has to come before the detach.
  if (mounted_) sh("umount " + mount_dir_);
  if (!loop_.empty()) sh("losetup -d " + loop_);
  if (!base_.empty()) sh("rm -rf " + base_);
}
