// Stands in for the media engine's digest in these tests: 32 upper-case hexadecimal digits
// that depend on every byte of the text, appended to out as the engine does. Not an MD5; the
// engine's own tests check the digest itself.
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" void Tramino_StrTransTo32ByteMd5(const char* text, char* out) {
  std::uint64_t halves[2] = {1469598103934665603ull, 1099511628211ull};
  for (const char* p = text; *p; ++p) {
    for (std::uint64_t& h : halves) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull + 0x9E3779B97F4A7C15ull;
  }
  char* end = out + std::strlen(out);
  std::snprintf(end, 33, "%016llX%016llX", static_cast<unsigned long long>(halves[0]),
                static_cast<unsigned long long>(halves[1]));
}
