// Registers the readers of the Intel OMF and COFF formats with the dispatcher.
// Deliberately left out: anything that reads a file.
#include "loaders/object_readers.h"

#include "loaders/coff.h"
#include "loaders/omf.h"

namespace loaders {

void InstallObjectReaders() {
  InstallOmfReader();
  InstallCoffReader();
}

}  // namespace loaders
