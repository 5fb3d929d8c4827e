// Windows only: the builder's 8-bit paths are UTF-8 (the programs' manifests
// make UTF-8 their code page), and the wide file functions take and give
// UTF-16.
#pragma once

#if defined(_WIN32)
#include <windows.h>

#include <string>

// `path` as UTF-16; empty when it is not valid UTF-8, which no file has as
// its name, so opening it fails.
inline std::wstring WidePath(const std::string& path) {
  int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<std::size_t>(size) - 1);
  return wide;
}

// A UTF-16 path or text from the system as UTF-8.
inline std::string NarrowPath(const wchar_t* wide) {
  int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, narrow.data(), size, nullptr, nullptr);
  narrow.resize(static_cast<std::size_t>(size) - 1);
  return narrow;
}
#endif
