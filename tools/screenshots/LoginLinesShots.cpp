#include "Shots.h"

namespace Shots {

void loginAndLines() {}

} // namespace Shots
