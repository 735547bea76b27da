// Writes a mesh file that MeshFile reads back to the same records: the reader's
// exchanges (transform triples, position coordinates, face winding) are undone
// here, and every float is written with the fewest digits that read back to the
// same value.
#pragma once

#include <ostream>

#include "meshfile/MeshFile.h"

namespace fx::tools {

// Text fields are written up to their terminator; line ends in them are written
// as blanks, since a value ends at the line end. A translation component of -0
// reads back as +0 (the reader adds the translation to zero).
void WriteMeshFile(std::ostream& out, const MeshFile& file);

}  // namespace fx::tools
