// The extension interface OstrelUserExtension (the interpreter's, since the context is an
// extension too) and findextensionfunction, the finduserfunction of an extension that describes
// its functions by a fixed table of prototype texts ("win32::MessageBox(options)").
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/interpreter/extensioninterface.h"
#include "engine/interpreter/userfunction.h"

namespace ostrel {

// The parsed records of a prototype table, by table index, filled on first use and kept for
// the extension's life.
using ExtensionFunctionCache = std::map<uint32_t, std::unique_ptr<UserFunction>>;

// The table-driven finduserfunction over a table of prototype texts that ends with an empty
// entry. An entry is parsed only when the name leads to it, and at most once; a malformed one
// throws OstrelErrorException with the parser's message.
const UserFunction* findextensionfunction(const char* const* table, ExtensionFunctionCache& cache,
                                          const std::string& functionname, int32_t argumentcount);

}  // namespace ostrel
