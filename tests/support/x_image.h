#pragma once
// Screenshots of a launcher window as pixels: ImageMagick's import writes a binary PPM
// (P6, 8 bits) when the file name ends in ".ppm".
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  bool at(int x, int y, int r, int g, int b) const {
    size_t i = (static_cast<size_t>(y) * w + x) * 3;
    return rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b;
  }
};

inline Image read_ppm(const std::string& bytes) {
  Image img;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.w >> img.h >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return Image{};
  img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
  in.read(reinterpret_cast<char*>(img.rgb.data()), static_cast<std::streamsize>(img.rgb.size()));
  return img;
}
