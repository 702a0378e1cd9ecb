// The module rule, passed on from the platform layer, which the layers above do not see.
#include "utility/trustedfile.h"

#include "platform/trustedfile.h"

namespace vivuzaderez {

static_assert(static_cast<int>(FileTrust::trusted) ==
                  static_cast<int>(ostrel::platform::FileTrust::trusted) &&
              static_cast<int>(FileTrust::absent) ==
                  static_cast<int>(ostrel::platform::FileTrust::absent) &&
              static_cast<int>(FileTrust::foreign) ==
                  static_cast<int>(ostrel::platform::FileTrust::foreign));

FileTrust trustoffile(const std::string& path) {
    return static_cast<FileTrust>(ostrel::platform::trustoffile(path));
}

}  // namespace vivuzaderez
