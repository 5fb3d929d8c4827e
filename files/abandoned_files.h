// Files a build makes outside the output (its private folder, the
// temporary file beside the output) carry the id of the process that made
// them, so that those a killed build left behind (kill -9, a power cut, a
// closed terminal, none of which lets it clean up) can be told from those
// of a build still running, and removed by the next build.
#pragma once

#include <string>
#include <string_view>

// `marker`, this process's id, '-' and `hexDigits` random hexadecimal
// digits: a name no other build is likely to pick (creation still checks).
std::string ProcessOwnedName(std::string_view marker, int hexDigits);

// Removes what ProcessOwnedName made in `folder` (an 8-bit path, UTF-8 on
// Windows) with `marker` and then `suffix` at the end of the entry's name,
// when the process named in it is gone and, on POSIX, the entry belongs to
// this user: directories with everything in them when `directories`, else
// files. Errors are ignored; what cannot be removed stays.
void RemoveAbandoned(const std::string& folder, std::string_view marker, std::string_view suffix,
                     bool directories);
