#include "derive/derive.h"

namespace tether {

// Placeholder until the impl templates land: expands to nothing.
void tetherable_derive(TokenSlice, Arena&, TokenStream&) {}

}  // namespace tether
