/*
 * Sorts notes by verse range, stably, since InPassageOrder puts neither of two equal ranges first.
 */
#include "host/note_order.h"

#include <algorithm>

namespace vellix::cli {

void PutInPassageOrder(std::vector<PassageNote>& notes) {
  std::stable_sort(notes.begin(), notes.end(), [](const PassageNote& a, const PassageNote& b) {
    return InPassageOrder(a.first, a.last, b.first, b.last);
  });
}

}  // namespace vellix::cli
