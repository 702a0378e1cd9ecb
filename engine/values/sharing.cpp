// The test that decides whether a copy of a plain container may share the original's data.
#include "engine/values/sharing.h"

#include <typeinfo>

#include "engine/values/object.h"
#include "engine/values/simplevalues.h"
#include "engine/values/structurehandler.h"
#include "engine/values/vectorhandler.h"

namespace ostrel {

int shareableheight(const OstrelObjectPtr& element, int depth) {
    if (!element || element.use_count() != 1 || element->isconst()) return -1;
    if (element->isnull()) return 0;
    // Data kept in the value's own block has no handler that anything else could hold.
    if (element->hasinlinedata()) return 0;
    const OstrelDataHandlerPtr& handler = element->getdatahandler();
    // A reference to the element's data could change it behind the container's back.
    if (!handler || handler.use_count() != 1) return -1;
    if (asplainstringhandler(handler.get()) != nullptr) return 0;
    const std::type_info& type = typeid(*handler);
    if (type == typeid(OstrelObjectVectorHandler))
        return static_cast<OstrelObjectVectorHandler&>(*handler).shareableheight(depth);
    if (type == typeid(OstrelObjectStructureHandler))
        return static_cast<OstrelObjectStructureHandler&>(*handler).shareableheight(depth);
    return -1;
}

}  // namespace ostrel
