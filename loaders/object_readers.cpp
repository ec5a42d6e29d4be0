// Registers the readers of the Intel OMF, COFF, Cosmic and SDSI formats with the dispatcher.
// Deliberately left out: anything that reads a file.
#include "loaders/object_readers.h"

#include "loaders/coff.h"
#include "loaders/cosmic.h"
#include "loaders/omf.h"
#include "loaders/sdsi.h"

namespace loaders {

void InstallObjectReaders() {
  InstallOmfReader();
  InstallCoffReader();
  InstallCosmicReader();
  InstallSdsiReader();
}

}  // namespace loaders
