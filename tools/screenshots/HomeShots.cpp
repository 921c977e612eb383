#include "Shots.h"

namespace Shots {

void homeScreens() {}

} // namespace Shots
