// Appends through the guarded write.
#include "platform/appendfile.h"

#include "platform/atomicfile.h"

namespace ostrel::platform {

bool appendtofile(const std::string& path, const std::string& bytes) {
    AtomicFileWrite file(path, {.kind = WriteKind::append});
    return file.isopen() && file.write(bytes.data(), bytes.size()) && file.commit();
}

}  // namespace ostrel::platform
