// The check before "-qg:extract" writes anything: the current directory is the user's, and
// extraction never replaces what is there.
#pragma once

#include "base/Deque.h"
#include "base/SString.h"
#include "payload/FileIndexEntry.h"

// One line per name that extracting entries (and the input file "input.tag") into directory
// (empty: the current one) may not write, in index order, each with its reason: a name that
// exists already as anything (a file, a link, a FIFO, a directory), appears twice, is
// "input.tag" or begins with ".". Empty when every name may be written.
StringDeque refusedExtractionNames(const FileIndexEntryPtrDeque &entries, const SString &directory);

// Raises LauncherException "Invalid embedded file name: NAME" for the first name that
// isValidEntryName refuses; then "Nothing was extracted: " followed by the refused names with
// their reasons, separated by "; ", when refusedExtractionNames is not empty.
void checkExtractionNames(const FileIndexEntryPtrDeque &entries, const SString &directory);
