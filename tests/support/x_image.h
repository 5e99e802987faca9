#pragma once
// Screenshots of a launcher window as pixels: ImageMagick's import writes a binary PPM
// (P6) when the file name ends in ".ppm".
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

// 8-bit samples, or 16-bit ones (import's default for a deep visual) cut to their high byte.
inline Image read_ppm(const std::string& bytes) {
  Image img;
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.w >> img.h >> maxval;
  in.get();
  if (magic != "P6" || (maxval != 255 && maxval != 65535)) return Image{};
  size_t samples = static_cast<size_t>(img.w) * img.h * 3;
  size_t width = maxval == 255 ? 1 : 2;
  std::string raw(samples * width, '\0');
  in.read(&raw[0], static_cast<std::streamsize>(raw.size()));
  img.rgb.resize(samples);
  for (size_t i = 0; i < samples; ++i) img.rgb[i] = static_cast<unsigned char>(raw[i * width]);
  return img;
}
