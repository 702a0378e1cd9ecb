// Copies that share their data until a write: generated scripts copy nested vectors and
// structures every way a script can (assignment, by-value parameters, returned values) and write
// through elements, members, parameters and references; after each step every variable must
// print what a model of plain deep copies says. Then the cases where sharing is easiest to get
// wrong, one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/testsupport/scriptrun.h"

namespace ostrel {
namespace {

using testing::expectscripts;

// A script value as a plain C++ value: copying it copies everything.
struct Value {
    enum class Kind { number, vector, structure };
    Kind kind = Kind::number;
    int64_t number = 0;
    std::vector<Value> elements;
    std::map<std::string, Value> members;
};

// The text println gives, which is also a literal the script reads back.
std::string text(const Value& value) {
    switch (value.kind) {
    case Value::Kind::number: return std::to_string(value.number);
    case Value::Kind::vector: {
        std::string out = "[";
        for (size_t i = 0; i < value.elements.size(); ++i)
            out += (i > 0 ? "," : "") + text(value.elements[i]);
        return out + "]";
    }
    case Value::Kind::structure: {
        std::string out = "{";
        bool first = true;
        for (const auto& [name, member] : value.members) {
            out += (first ? "" : ", ") + name + ": " + text(member);
            first = false;
        }
        return out + "}";
    }
    }
    return {};
}

// A way from a variable down to one of its parts: element indices and member names.
struct Step {
    bool member = false;
    size_t index = 0;
    std::string name;
};
using Path = std::vector<Step>;

std::string pathtext(const Path& path) {
    std::string out;
    for (const Step& step : path)
        out += step.member ? "." + step.name : "[" + std::to_string(step.index) + "]";
    return out;
}

Value& at(Value& root, const Path& path) {
    Value* part = &root;
    for (const Step& step : path)
        part = step.member ? &part->members.at(step.name) : &part->elements.at(step.index);
    return *part;
}

class Generator {
public:
    explicit Generator(uint32_t seed) : random(seed) {}

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    // Containers down to the depth, numbers below; sometimes empty.
    Value value(int depth) {
        Value made;
        const int shape = depth <= 0 ? 0 : pick(3);
        if (shape == 0) {
            made.number = pick(100);
            return made;
        }
        const int count = pick(4);
        if (shape == 1) {
            made.kind = Value::Kind::vector;
            for (int i = 0; i < count; ++i) made.elements.push_back(value(depth - 1));
        } else {
            made.kind = Value::Kind::structure;
            for (int i = 0; i < count; ++i)
                made.members[std::string(1, static_cast<char>('a' + pick(3)))] = value(depth - 1);
        }
        return made;
    }

    Value container(int depth) {
        Value made = value(depth);
        while (made.kind == Value::Kind::number) made = value(depth);
        return made;
    }

    // A random way down; with wantvector it ends at a vector, with nonempty it takes at least a
    // step. False when the value has no such part.
    bool path(const Value& root, Path& result, bool nonempty, bool wantvector = false,
              bool wantnumber = false) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            result.clear();
            const Value* part = &root;
            while (true) {
                const bool canstop = (!nonempty || !result.empty()) &&
                                     (!wantvector || part->kind == Value::Kind::vector) &&
                                     (!wantnumber || part->kind == Value::Kind::number);
                if (canstop && pick(3) == 0) return true;
                Step step;
                if (part->kind == Value::Kind::vector && !part->elements.empty()) {
                    step.index = static_cast<size_t>(pick(static_cast<int>(part->elements.size())));
                    part = &part->elements[step.index];
                } else if (part->kind == Value::Kind::structure && !part->members.empty()) {
                    auto member = part->members.begin();
                    std::advance(member, pick(static_cast<int>(part->members.size())));
                    step.member = true;
                    step.name = member->first;
                    part = &member->second;
                } else {
                    if (canstop) return true;
                    break;
                }
                result.push_back(step);
            }
        }
        return false;
    }

private:
    std::mt19937 random;
};

constexpr int variablecount = 3;

// One generated script, the lines it must print, and the model it keeps while it is built.
struct Program {
    std::string functions;
    std::string body;
    std::vector<std::string> expected;
    Value variables[variablecount];
    int functioncount = 0;
    int referencecount = 0;

    std::string name(int index) const { return "v" + std::to_string(index); }
    // A variable of its own for each reference: binding an existing one that already shares a
    // part would only re-point that part.
    std::string newreference() {
        const std::string reference = "r" + std::to_string(referencecount++);
        body += "var " + reference + ";\n";
        return reference;
    }
    std::string newfunction(const std::string& parameters, const std::string& statements) {
        const std::string function = "f" + std::to_string(functioncount++);
        functions += "function " + function + "(" + parameters + ") { " + statements + " }\n";
        return function;
    }
    void step(const std::string& statements) {
        body += statements + "\n";
        std::string printed;
        std::string line;
        for (int i = 0; i < variablecount; ++i) {
            body += (i == 0 ? "println(" : ", ' ', ") + name(i);
            line += (i == 0 ? "" : " ") + text(variables[i]);
        }
        body += ");\n";
        expected.push_back(line);
    }
};

// One step of a random kind that the current values allow; false when they allow none.
bool addstep(Generator& generator, Program& program) {
    const int k = generator.pick(variablecount);
    int j = generator.pick(variablecount);
    const int other = (k + 1 + generator.pick(variablecount - 1)) % variablecount;
    const std::string vk = program.name(k);
    const std::string vj = program.name(j);
    Value& source = program.variables[k];
    Path path;
    const Value literal = generator.value(generator.pick(3));
    const std::string lit = text(literal);
    switch (generator.pick(10)) {
    case 0:  // an assignment copy
        program.variables[j] = source;
        program.step(vj + " = " + vk + ";");
        return true;
    case 1:  // a write through an element or member
        if (!generator.path(source, path, true)) return false;
        at(source, path) = literal;
        program.step(vk + pathtext(path) + " = " + lit + ";");
        return true;
    case 2: {  // a write through a by-value parameter, returned
        if (!generator.path(source, path, true)) return false;
        const std::string function =
            program.newfunction("p", "p" + pathtext(path) + " = " + lit + "; return p;");
        Value copy = source;
        at(copy, path) = literal;
        program.variables[j] = copy;
        program.step(vj + " = " + function + "(" + vk + ");");
        return true;
    }
    case 3: {  // a write through a by-value parameter, dropped
        if (!generator.path(source, path, true)) return false;
        const std::string function =
            program.newfunction("p", "p" + pathtext(path) + " = " + lit + "; return 0;");
        program.step(function + "(" + vk + ");");
        return true;
    }
    case 4: {  // the caller's value written while a parameter holds its copy
        if (!generator.path(source, path, true)) return false;
        const std::string function =
            program.newfunction("p", vk + pathtext(path) + " = " + lit + "; return p;");
        Value copy = source;
        at(source, path) = literal;
        program.variables[j] = copy;
        program.step(vj + " = " + function + "(" + vk + ");");
        return true;
    }
    case 5: {  // a reference to an element taken before the copy, written after it
        if (!generator.path(source, path, true)) return false;
        j = other;
        program.variables[j] = source;
        at(source, path) = literal;
        const std::string reference = program.newreference();
        program.step(reference + " =& " + vk + pathtext(path) + "; " + program.name(j) + " = " +
                     vk + "; " + reference + " = " + lit + ";");
        return true;
    }
    case 6: {  // a reference into the copy, written
        if (!generator.path(source, path, true)) return false;
        j = other;
        program.variables[j] = source;
        at(program.variables[j], path) = literal;
        const std::string reference = program.newreference();
        program.step(program.name(j) + " = " + vk + "; " + reference + " =& " + program.name(j) +
                     pathtext(path) + "; " + reference + " = " + lit + ";");
        return true;
    }
    case 7:  // a push onto a nested vector
        if (!generator.path(source, path, false, true)) return false;
        at(source, path).elements.push_back(literal);
        program.step(vk + pathtext(path) + ".push(" + lit + ");");
        return true;
    case 8: {  // an operator reads a part, the result goes into another part
        Path target;
        if (!generator.path(source, path, true, false, true)) return false;
        if (!generator.path(program.variables[j], target, true)) return false;
        Value sum;
        sum.number = at(source, path).number + 1;
        at(program.variables[j], target) = sum;
        program.step(vj + pathtext(target) + " = " + vk + pathtext(path) + " + 1;");
        return true;
    }
    default: {  // a whole value copied into a part of another (or of itself)
        Path target;
        if (!generator.path(program.variables[j], target, true)) return false;
        const Value copy = source;
        at(program.variables[j], target) = copy;
        program.step(vj + pathtext(target) + " = " + vk + ";");
        return true;
    }
    }
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

TEST(CopyOnWrite, GeneratedScriptsMatchDeepCopies) {
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        Generator generator(seed);
        Program program;
        std::string declarations;
        for (int i = 0; i < variablecount; ++i) {
            program.variables[i] = generator.container(3);
            declarations += "var " + program.name(i) + " = " + text(program.variables[i]) + ";\n";
        }
        for (int steps = 0; steps < 14;)
            if (addstep(generator, program)) ++steps;
        const std::string script = program.functions + declarations + program.body;
        const testing::ScriptRun run = testing::runtestscript(script);
        ASSERT_FALSE(run.failed) << "seed " << seed << ": " << run.error << "\n" << script;
        const std::vector<std::string> printed = lines(run.output);
        ASSERT_EQ(printed.size(), program.expected.size()) << "seed " << seed << "\n" << script;
        for (size_t i = 0; i < printed.size(); ++i) {
            ASSERT_EQ(printed[i], program.expected[i])
                << "seed " << seed << ", step " << i + 1 << "\n"
                << script;
        }
    }
}

TEST(CopyOnWrite, SharedDataStaysApart) {
    expectscripts({
        // A comparator that writes into its parameters changes neither the sorted vector nor
        // the result, whose elements share the argument's data.
        {"t",
         "function cmp(a, b) { a.s = 0; b.s = 0; a.list.push(9); return a.k < b.k; }"
         "var v = [{k: 2, s: 1, list: [1]}, {k: 1, s: 2, list: []}];"
         "var w = sort(v, 'cmp'); [v, w]",
         "[[{k: 2, list: [1], s: 1},{k: 1, list: [], s: 2}],"
         "[{k: 1, list: [], s: 2},{k: 2, list: [1], s: 1}]]"},
        // An operator reads a shared part in place, but a number text it would rewrite in
        // canonical form is rewritten only in the reader's own copy.
        {"t", "var n = ['007', {x: '0010'}]; var m = n; m[0] + m[1].x; [n, m]",
         "[[007,{x: 0010}],[7,{x: 10}]]"},
        {"t", "var n = {x: '007'}; var m = n; m.x < 8; m.x * 1; [n, m]", "[{x: 007},{x: 7}]"},
        // Reading a missing member or a part past the end through a copy still creates it there
        // alone.
        {"t", "var a = {x: 1}; var b = a; b.y == 1; [containskey(a, 'y'), b.y]", "[0,]"},
        {"t", "var a = [1]; var b = a; b[2] == 1; [size(a), size(b)]", "[1,3]"},
        // A reference held inside the value: the copy may not share what the reference can
        // change.
        {"t", "var a = [[1], 2]; var r = 0; r =& a[0]; var b = a; r.push(5); [a, b]",
         "[[[1,5],2],[[1],2]]"},
        {"t", "var a = {s: {t: 1}}; var r = 0; r =& a.s.t; var b = a; r = 2; [a, b]",
         "[{s: {t: 2}},{s: {t: 1}}]"},
        // A part that shares another variable's data: the copy may not share it either.
        {"t", "var t = [1]; var a = [0]; a[0] =& t; var b = a; t.push(5); b[0].push(6); [a, b, t]",
         "[[[1,5]],[[1,6]],[1,5]]"},
        {"t",
         "var t = {x: 1}; var a = {s: 0}; a.s =& t; var b = a; t.x = 2; var c = b.s.x;"
         "b.s.x = 3; [a, b, t, c]",
         "[{s: {x: 2}},{s: {x: 3}},{x: 2},1]"},
        // A reference taken into a copy, and the copy of a copy.
        {"t", "var a = [[1]]; var b = a; var c = b; var r = 0; r =& c[0]; r[0] = 2; [a, b, c]",
         "[[[1]],[[1]],[[2]]]"},
        // Pop, insert, shift and unshift on either side.
        {"t",
         "var a = [1, 2, 3]; var b = a; pop(b); insert(a, 0, 0); shift(b); unshift(a, 7); [a, b]",
         "[[7,0,1,2,3],[2]]"},
        // A pushed literal or function result becomes the element without a copy; what it was
        // built from, and a pushed variable, stay apart from the element.
        {"t",
         "var s = {x: 1}; var v = []; v.push({a: s, b: 2}); v[0].a.x = 5; s.x = 7;"
         "v.push({a: s}); v[1].a.x++; [s, v]",
         "[{x: 7},[{a: {x: 5}, b: 2},{a: {x: 8}}]]"},
        {"t",
         "var g = {x: 1}; function f() { return g; } var v = []; v.push(f()); push(v, f());"
         "v[0].x = 2; g.x = 3; [g, v]",
         "[{x: 3},[{x: 2},{x: 1}]]"},
        {"t", "var s = {x: 1}; var v = []; v.push(s); v[0].x = 2; s.x = 3; [s, v]",
         "[{x: 3},[{x: 2}]]"},
        {"t", "var v = []; for (var i = 0; i < 2; i++) v.push({n: i, l: [i]}); v[0].l.push(9); v",
         "[{l: [0,9], n: 0},{l: [1], n: 1}]"},
        // Into a vector that shares its data with a copy, or that a reference reaches.
        {"t", "var a = [{x: 0}]; var b = a; a.push({x: 1}); b[0].x = 2; [a, b]",
         "[[{x: 0},{x: 1}],[{x: 2}]]"},
        {"t", "function p(&w) { w.push({x: 1}); } var a = []; p(a); p(a); a[0].x = 2; a",
         "[{x: 2},{x: 1}]"},
        // A literal's text built on the spot, its later key of the same name, and its order.
        {"t",
         "var t = 'x'; var v = [t + 'y', t]; v[0] += 'z'; var s = {b: t + 1, a: 2, b: 3}; [t, v, "
         "s]",
         "['x',['xyz','x'],{a: 2, b: 3}]"},
        // A value holding itself is refused as a copy, as before.
        {"t", "var c = [1]; pushreference(c, c); try { var d = c; } catch (var e) { e.what }",
         "value contains itself"},
    });
}

}  // namespace
}  // namespace ostrel
