// WritePng: the screenshot's PNG, written directly with zlib (already loaded for the fonts)
// rather than through an image library that would bring its codecs into every start of the window.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_backend.h"

namespace platform::sdl {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, std::size_t size) {
  Put32(out, static_cast<uint32_t>(size));
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const Pixels& pixels, const std::string& path, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.data.size() != static_cast<std::size_t>(pixels.width) * pixels.height)
    return fail("empty picture");
  // Each row starts with its filter: 1 (each byte minus the one a pixel to its left), which
  // flat panels compress well with.
  const std::size_t row = 4 * static_cast<std::size_t>(pixels.width);
  std::vector<uint8_t> raw((row + 1) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    uint8_t* out = &raw[(row + 1) * y];
    const auto* in = reinterpret_cast<const uint8_t*>(&pixels.data[static_cast<std::size_t>(y) * pixels.width]);
    out[0] = 1;
    for (std::size_t i = 0; i < row; ++i) out[1 + i] = static_cast<uint8_t>(in[i] - (i >= 4 ? in[i - 4] : 0));
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
    return fail("cannot compress the picture");

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  Put32(header, static_cast<uint32_t>(pixels.width));
  Put32(header, static_cast<uint32_t>(pixels.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, filtered rows, no interlace
  Chunk(png, "IHDR", header.data(), header.size());
  Chunk(png, "IDAT", packed.data(), packed_size);
  Chunk(png, "IEND", nullptr, 0);

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return fail("cannot write " + path + ": " + std::strerror(errno));
  if (std::fwrite(png.data(), 1, png.size(), file.get()) != png.size())
    return fail("cannot write " + path + ": " + std::strerror(errno));
  if (std::fclose(file.release()) != 0) return fail("cannot write " + path + ": " + std::strerror(errno));
  return true;
}

}  // namespace platform::sdl
