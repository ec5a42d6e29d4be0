#include "console/command_sets.h"

namespace console {

void RegisterCommandSets() {
}

}  // namespace console
