// The library's scripture tables, built when it is loaded.
//
// Both objects are defined here, in this order, because C++ constructs the globals of one file in
// the order they are written: the 66 book records first, then the Versification, which sums the
// count tables. They are destroyed in the reverse order when the library is unloaded.
#include "scripture/book_table.h"
#include "scripture/versification.h"

namespace vellix {
namespace {

const BookTable theBookTable;
const Versification theVersification;

}  // namespace

const BookTable& TheBookTable() noexcept { return theBookTable; }
const Versification& TheVersification() noexcept { return theVersification; }

}  // namespace vellix
