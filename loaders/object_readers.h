// Start-up registration of the object-format readers that live in files of their own
// (Intel OMF, COFF, Cosmic and SDSI), so start-up needs one call.
// Deliberately left out: the IEEE-695 reader, which registers itself with its C++ hooks.
#pragma once

namespace loaders {

void InstallObjectReaders();

}  // namespace loaders
