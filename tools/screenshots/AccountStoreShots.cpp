#include "Shots.h"

namespace Shots {

void accountAndStore() {}

} // namespace Shots
