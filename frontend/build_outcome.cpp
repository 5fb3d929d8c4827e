/*
 * Answers questions about a build's ending from the kBuildOutcomes table, for lookup and help
 * alike.
 */
#include "frontend/build_outcome.h"

#include <algorithm>

const BuildOutcome* BuildOutcomeOf(int status) {
  const auto row = std::find_if(std::begin(kBuildOutcomes), std::end(kBuildOutcomes),
                                [&](const BuildOutcome& outcome) { return outcome.status == status; });
  return row == std::end(kBuildOutcomes) ? nullptr : row;
}

int ExitStatusOf(const PrivateBuild& build) { return build.setupError ? kSetupError : build.result; }

std::string ExitStatusHelp() {
  std::string help;
  for (const BuildOutcome& outcome : kBuildOutcomes) {
    std::string label = outcome.label;
    // Pads to nine columns, with at least one space after a longer label: "7" gets eight spaces,
    // "128 + N" two.
    label.resize(std::max<std::size_t>(label.size() + 1, 9), ' ');
    help += "  " + label + outcome.meaning + "\n";
  }
  return help;
}
