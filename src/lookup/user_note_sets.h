// GETUSERNOTESETS: the codes of the open note files that are the user's own.
#pragma once

#include <string>

#include "vellixdb/vellixdb.h"

namespace vellix {

// Each open note file in list order, activated, whose summaryFlag is 0, as its code followed by
// "*": "ABC*XYZ*". The empty text when there is none.
std::string UserNoteSetsText();

// That text in a result block of its length + 3 bytes, the caller's to free; 0 when the block
// cannot be allocated. A block that cannot be locked is handed over as allocated: it holds only
// zeros and reads as the empty list.
VxHandle GetUserNoteSets();

}  // namespace vellix
