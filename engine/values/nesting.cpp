// The descent guard and the flattened release of nested values. Both keep
// per-thread state: values live on the one thread that runs a script, and a
// second thread (a test runner, say) must not see the first one's walk.
#include "engine/values/nesting.h"

#include <algorithm>
#include <vector>

#include "engine/values/memberstore.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"

namespace ostrel {

namespace {

// The handlers being walked, outermost first. A plain vector beats a hash set
// here: typical nesting is a few levels, and the limit bounds the worst case.
thread_local std::vector<const OstrelDataHandler*> walking;

// The queue of the outermost running release, or null when none runs.
thread_local OstrelObjectList* pendingrelease = nullptr;

// Only an object that nobody else holds can start a chain of destructors.
void queueifunique(OstrelObjectPtr& object, OstrelObjectList& queue) {
    if (object && object.use_count() == 1) queue.push_back(std::move(object));
}

template <typename Container, typename Visit>
void release(Container& objects, Visit visit) {
    // A copy that shares its data holds none of its own: nothing to release.
    if (objects.empty()) return;
    if (pendingrelease) {
        visit(objects, *pendingrelease);
        objects.clear();
        return;
    }
    OstrelObjectList queue;
    pendingrelease = &queue;
    objects.clear();
    while (!queue.empty()) {
        OstrelObjectPtr object = std::move(queue.back());
        queue.pop_back();
        object.reset();  // may append the object's own elements to the queue
    }
    pendingrelease = nullptr;
}

}  // namespace

OstrelNestingGuard::OstrelNestingGuard(const OstrelDataHandler* handler) {
    cycle_ = std::find(walking.begin(), walking.end(), handler) != walking.end();
    entered_ = !cycle_ && walking.size() < static_cast<size_t>(maxvaluenesting);
    if (entered_) walking.push_back(handler);
}

OstrelNestingGuard::~OstrelNestingGuard() {
    if (entered_) walking.pop_back();
}

int valuenestingdepth() {
    return static_cast<int>(walking.size());
}

const std::string& OstrelNestingGuard::refusal() const {
    static const std::string cycle = "value contains itself";
    static const std::string depth = "value nested too deeply";
    return cycle_ ? cycle : depth;
}

bool OstrelNestingGuard::admits(std::string& error) const {
    if (!entered_) error = refusal();
    return entered_;
}

void OstrelNestingGuard::admitsorthrows() const {
    if (!entered_) throw OstrelErrorException(refusal());
}

void releaseobjectslater(OstrelObjectSlots& objects) {
    release(objects, [](OstrelObjectSlots& list, OstrelObjectList& queue) {
        for (OstrelObjectPtr& object : list) queueifunique(object, queue);
    });
}

void releaseobjectslater(MemberStore& members) {
    release(members, [](MemberStore& store, OstrelObjectList& queue) {
        store.each([&queue](MemberStore::Entry& member) { queueifunique(member.value, queue); });
    });
}

}  // namespace ostrel
