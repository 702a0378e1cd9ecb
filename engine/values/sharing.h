// Copy-on-write for the plain vectors and structures: whether a copy may share the data of the
// original until either side changes it, instead of copying every element at once.
//
// Sharing is safe only where nothing but the container itself can change its data: each element
// held by its slot alone and not constant, and each element's data a plain text or a plain
// container that no reference shares and whose own data may be shared in turn. A live value, an
// open file, a module's object, a skipped vector slot or a reference anywhere inside makes the
// copy an ordinary one. Every operation that changes the data or hands out an element for a
// change first takes a private copy while another container still shares it.
#pragma once

#include <memory>
#include <string>

#include "engine/values/cyclecollector.h"
#include "engine/values/datahandler.h"
#include "engine/values/nesting.h"
#include "engine/values/object.h"
#include "engine/values/valueblocks.h"

namespace ostrel {

// What a container holds while its data is kept for sharing: the data, and the levels of
// containers in it (its own included) as found when the sharing began. Data is the container's
// own storage, which must offer swap.
template <typename Data>
class SharedData {
public:
    // True while the data is kept here.
    explicit operator bool() const { return data != nullptr; }
    Data& operator*() const { return *data; }
    // Whether another container shares the data now.
    bool withothers() const { return data && data.use_count() > 1; }
    // shareableheight for the container at the given depth: the height found at the start, as
    // long as it stays within the nesting limit there.
    int heightat(int depth) const { return depth + height <= maxvaluenesting ? height : -1; }
    // Keeps the container's own data here (unless it is kept already) and lets the copy share it.
    void shareinto(SharedData& copy, Data& own, int found) {
        if (!data) {
            data = std::make_shared<Data>();
            data->swap(own);
            height = found;
        }
        copy.data = data;
        copy.height = height;
    }
    // Ends the sharing for this container: the data moves back into its own storage when no
    // other container holds it, and is left to the others otherwise (own is then untouched).
    void leave(Data& own) {
        if (data && data.use_count() == 1) own.swap(*data);
        data.reset();
    }

private:
    std::shared_ptr<Data> data;
    int height = 0;
};

// The r-value copy of a container whose data may be shared: a new value over a new container of
// the same class, which share lets share the data. The copy joins the cycle registry only once
// it takes its data for its own (see cyclecollector.h). A by-value argument is such a copy and
// lives for one call: its container comes from the value blocks, not the general heap.
template <typename Handler, typename Share>
bool sharingcopy(OstrelObjectPtr& result, std::string& error, Share share) {
    auto copy = makevalue<Handler>(OstrelUnregistered{});
    share(*copy);
    result = makevalue<OstrelObject>(std::move(copy));
    error.clear();
    return true;
}

// The levels of containers in the element (0 for a text or null) when the element lets the data
// of the container that holds it be shared, -1 when it does not (an empty slot does not). The
// depth is that of the element's own level of walking: a container at maxvaluenesting or deeper
// is refused, as the ordinary copy refuses it.
int shareableheight(const OstrelObjectPtr& element, int depth);

}  // namespace ostrel
