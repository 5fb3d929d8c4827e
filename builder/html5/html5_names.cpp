#include "builder/html5/html5_names.h"

#include <cstring>

const Html5Name* FindHtml5Name(const char* name, std::size_t length) {
  int low = 0, high = kHtml5NameCount;
  while (low < high) {
    int middle = (low + high) / 2;
    const char* candidate = kHtml5Names[middle].name;
    int order = std::strncmp(candidate, name, length);
    if (order == 0 && candidate[length] != '\0') order = 1;  // longer sorts after
    if (order == 0) return &kHtml5Names[middle];
    if (order < 0) low = middle + 1;
    else high = middle;
  }
  return nullptr;
}
