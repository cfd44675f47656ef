// The run's letters: the templates of a rule's pair (or the board's, or the
// built-in text) read once by name, the letter composed for the user in
// hand with its @ codes, and its post into the letter base, noted first in
// the letter note.
#pragma once

#include <string>
#include <vector>

#include "common/lenstr.h"

namespace vek {

// Only this many lines of a template have room in a letter; the rest of a
// longer one is dropped.
inline constexpr int kLetterLinesMax = 40;

// A template's lines (read on first use), or nullptr when it cannot be opened.
const std::vector<std::string>* LetterTemplate(const Text& name);
// Whether both templates of the current pair (UpLetterFile, DownLetterFile)
// are there; a missing one is said the first time its name comes up.
bool LetterPairComplete();
// The check at start-up: LetterFilesOk := the default pair is complete.
void CheckLetterFiles();

// The letter for the user in hand under `rule_line`, posted to the letter
// board (composed only, in a dry run).
void PostLetter(const Text& rule_line);
// The letter into MaintState::Letter: the rule's template pair (its field
// 4), else the board's pair, else the built-in text.
void ComposeLetter(const Text& rule_line);
// Expands the @ codes of `lines` (count of them) in place.
void ExpandLetterCodes(std::vector<Text>& lines, int count);

}  // namespace vek
