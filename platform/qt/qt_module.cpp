// The entry the program looks up when it loads the Qt back end as a module (see
// QtEntryPoints): a table of the calls main() makes, under a name without C++ mangling.
// Left out: everything else; the module's code is the back end itself.
#include "platform/qt/qt_backend.h"

extern "C" __attribute__((visibility("default"))) const platform::qt::QtEntryPoints* korb16_qt_entry_points() {
  static const platform::qt::QtEntryPoints entry{&platform::qt::QtDisplayAvailable, &platform::qt::RunQtApplication};
  return &entry;
}
