#include "Shots.h"

namespace Shots {

void inviteAndAdmin() {}

} // namespace Shots
