/*
 * Parses the two text inputs of the image build, each line by line, and throws rather than return
 * a partial result. The functions are independent of each other.
 */
#include "reader/image/image_inputs.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

std::array<std::uint8_t, kLogoSize> ParseLogoHex(const std::string& text) {
  std::array<std::uint8_t, kLogoSize> logo{};
  std::size_t count = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) {
      // Checked before the conversion because stoul alone would accept signs, a 0x prefix or
      // trailing characters.
      if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
          !std::isxdigit(static_cast<unsigned char>(word[1]))) {
        throw std::runtime_error("boot logo: \"" + word + "\" is not a hex byte");
      }
      // Tested before the write, so a surplus byte cannot land beyond the array.
      if (count == kLogoSize) throw std::runtime_error("boot logo: more than 156 bytes");
      logo[count++] = static_cast<std::uint8_t>(std::stoul(word, nullptr, 16));
    }
  }
  if (count != kLogoSize) throw std::runtime_error("boot logo: " + std::to_string(count) + " bytes, not 156");
  return logo;
}

std::uint32_t FindSymbolAddress(const std::string& nmOutput, const std::string& name) {
  std::istringstream lines(nmOutput);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, symbol;
    // A line with fewer than three fields, as nm prints for an undefined symbol, fails to parse
    // and is passed over; the name must match exactly.
    if (fields >> address >> type >> symbol && symbol == name) {
      return static_cast<std::uint32_t>(std::stoul(address, nullptr, 16));
    }
  }
  throw std::runtime_error("symbol " + name + " not found in the reader code's symbol list");
}
