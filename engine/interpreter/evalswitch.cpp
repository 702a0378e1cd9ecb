// Switch and case labels. The body of a switch is one flat list in which labels and
// statements alternate; running starts at the first matching label and falls through later
// labels until break, continue, return or exit. The texts of the constant labels in front of
// the first default or non-constant label go into a table built on the first run, so that a
// constant label is found without evaluating the labels before it.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evaloperators.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "engine/values/object.h"

namespace ostrel {

namespace {

// How many integers of a numeric range the table takes at most, less one.
constexpr int64_t maxtablerange = 20;

// Enters the values of a constant range label; false when the range is of no form the table
// takes, which ends the building.
bool enterrange(std::map<std::string, int32_t>& table, const std::string& from,
                const std::string& till, int32_t index) {
    std::string error;
    int64_t first = 0;
    int64_t last = 0;
    if (texttolong(from, first, error) && texttolong(till, last, error)) {
        if (last < first) return true;
        if (static_cast<uint64_t>(last) - static_cast<uint64_t>(first) >
            static_cast<uint64_t>(maxtablerange)) {
            return false;
        }
        for (int64_t value = first;; ++value) {
            table.emplace(std::to_string(value), index);
            if (value == last) break;
        }
        return true;
    }
    if (from.size() != 1 || till.size() != 1) return false;
    const auto low = static_cast<unsigned char>(from[0]);
    const auto high = static_cast<unsigned char>(till[0]);
    for (unsigned int c = low; c <= high; ++c)
        table.emplace(std::string(1, static_cast<char>(c)), index);
    return true;
}

bool labelmatches(const OstrelCaseStatement& label, const OstrelObjectPtr& labelvalue,
                  const OstrelObjectPtr& value, OstrelContextBase& context) {
    if (label.rangefrom && label.rangetill) {
        int64_t size = 0;
        std::string error;
        if (!labelvalue || labelvalue->getkind() != kindvector ||
            !labelvalue->vectorsize(size, error) || size != 2) {
            return false;
        }
        OstrelObjectPtr low;
        OstrelObjectPtr high;
        labelvalue->getvectorelement(0, low, error);
        labelvalue->getvectorelement(1, high, error);
        return evaluatecomparison(low, '<', true, value, label, context) &&
               evaluatecomparison(value, '<', true, high, label, context);
    }
    const bool labelnull = isnullvalue(labelvalue);
    const bool valuenull = isnullvalue(value);
    if (labelnull || valuenull) return labelnull && valuenull;
    labelvalue->normalize();
    return labelvalue->tostring() == value->tostring();
}

// Fills the table once; a table that stayed empty (a default first) is tried again.
void buildcasetable(OstrelSwitchStatement& node) {
    if (!node.caseindex.empty()) return;
    std::string from;
    std::string till;
    for (size_t i = 0; i < node.body.size(); ++i) {
        const auto* label = dynamic_cast<const OstrelCaseStatement*>(node.body[i].get());
        if (label == nullptr) continue;
        if (label->isdefault || !label->getconstantrange(from, till)) return;
        const auto index = static_cast<int32_t>(i);
        if (!label->rangetill) {
            node.caseindex.emplace(from, index);
        } else if (!enterrange(node.caseindex, from, till, index)) {
            return;
        }
    }
}

}  // namespace

void OstrelCaseStatement::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    OstrelObjectPtr from;
    OstrelObjectPtr till;
    if (rangefrom) {
        evaluatenode(rangefrom, from, context);
        context.runpostexpressions(rangefrom);
    }
    if (rangetill) {
        evaluatenode(rangetill, till, context);
        context.runpostexpressions(rangetill);
    }
    result = from && till ? makevectorobject({from, till}, false) : from;
}

void OstrelSwitchStatement::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    // break ends only the switch, also when an error leaves it; continue stays set for an
    // enclosing loop.
    struct BreakReset {
        OstrelContextBase& context;
        ~BreakReset() { context.breakpending = false; }
    } breakreset{context};
    OstrelObjectPtr value;
    std::string text;
    evaluatenode(expression, value, context);
    if (value) {
        value->normalize();
        text = value->tostring();
    }
    context.runpostexpressions(expression);
    buildcasetable(*this);
    const auto entry = caseindex.find(text);
    size_t start = entry != caseindex.end() ? static_cast<size_t>(entry->second) : 0;
    // The scan: the first label that matches, in order.
    size_t matched = body.size();
    OstrelObjectPtr labelvalue;
    for (size_t i = start; i < body.size() && matched == body.size(); ++i) {
        const auto* label = dynamic_cast<const OstrelCaseStatement*>(body[i].get());
        if (label == nullptr) continue;
        if (label->isdefault) {
            matched = i;
            break;
        }
        evaluatenode(body[i], labelvalue, context);
        context.runpostexpressions(body[i]);
        if (labelmatches(*label, labelvalue, value, context)) matched = i;
    }
    result.reset();
    context.breakpending = false;
    OstrelObjectPtr statementvalue;
    for (size_t i = matched; i < body.size(); ++i) {
        const ExpressionPtr& statement = body[i];
        if (!statement || dynamic_cast<const OstrelCaseStatement*>(statement.get()) != nullptr) {
            continue;
        }
        evaluatenode(statement, statementvalue, context);
        context.runpostexpressions(statement);
        if (context.exitrequested) {
            result.reset();
            return;
        }
        if (context.returnpending) {
            result = std::move(statementvalue);
            return;
        }
        // A goto out of the switch is resolved by the enclosing list.
        if (context.breakpending || context.continuepending || context.pendinggoto != nullptr) {
            return;
        }
        result = std::move(statementvalue);
    }
}

}  // namespace ostrel
