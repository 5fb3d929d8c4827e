// Whole files as byte strings, for tests.
#pragma once

#include <string>

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Creates or replaces the file with exactly these bytes.
void WriteFile(const std::string& path, const std::string& bytes);
