#include "eng/field_path.h"

#include <cctype>
#include <charconv>
#include <map>

#include "eng/component.h"
#include "eng/engine.h"
#include "eng/reflect.h"

namespace eng {
namespace {

bool identifier(std::string_view s) {
    // The casts matter: a negative char passed to isalpha() or isalnum() is undefined behaviour.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// "Name" or "Name[3]".
bool pathStep(std::string_view s, PathStep& out) {
    auto open = s.find('[');
    if (open == std::string_view::npos) {
        out = {std::string(s), -1};
        return identifier(s);
    }
    if (s.back() != ']') return false;
    // For "wheels[3]" open is 6 and the size 9, so one character is taken from position 7: "3".
    std::string_view digits = s.substr(open + 1, s.size() - open - 2);
    int idx = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), idx);
    // The number must fill the brackets, so "[]" and "[3x]" fail. Refusing negatives keeps -1 free
    // to mean that no index was given.
    if (!identifier(s.substr(0, open)) || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
        idx < 0)
        return false;
    out = {std::string(s.substr(0, open)), idx};
    return true;
}

// Collects the references a component names, to walk a path.
class FieldFinder : public Reflector {
public:
    // Keeps only a view, so the string behind name must outlive the finder.
    explicit FieldFinder(std::string_view name) : name_(name) {}
    void ref(std::string_view n, const RefBase& r) override {
        if (n == name_) {
            found = true;
            // Only the address is kept and it is read after reflect() returns, so the component
            // must pass a reference that lives on.
            single = &r;
        }
    }
    void refList(std::string_view n, const std::vector<const RefBase*>& list) override {
        if (n == name_) {
            found = true;
            isList = true;
            items = list;
        }
    }
    bool found = false;
    bool isList = false;
    const RefBase* single = nullptr;
    std::vector<const RefBase*> items;

private:
    std::string_view name_;
};

// Finds the field of a component that holds one given object.
class HolderFinder : public Reflector {
public:
    explicit HolderFinder(const Object* target) : target_(target) {}
    void ref(std::string_view n, const RefBase& r) override {
        if (found.empty() && r.object() == target_) found = std::string(n);
    }
    void refList(std::string_view n, const std::vector<const RefBase*>& list) override {
        for (std::size_t i = 0; found.empty() && i < list.size(); ++i)
            if (list[i] && list[i]->object() == target_)
                found = std::string(n) + "[" + std::to_string(i) + "]";
    }
    std::string found;

private:
    const Object* target_;
};

}  // namespace

std::string fieldPathTo(Engine& engine, const Component& target) {
    std::map<std::string, int, std::less<>> seen;  // live components of each type so far
    for (Component* c : engine.componentsInHierarchy(false)) {
        int k = seen[std::string(c->typeName())]++;
        HolderFinder f(&target);
        c->reflect(f);
        if (f.found.empty()) continue;
        std::string head(c->typeName());
        if (k > 0) head += "[" + std::to_string(k) + "]";
        return head + "." + f.found;
    }
    return {};
}

// On false, out may still hold the steps parsed before the bad one. An empty piece, as in "A..b",
// fails as an identifier.
bool parseFieldPath(std::string_view s, std::vector<PathStep>& out) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        auto dot = s.find('.', start);
        PathStep step;
        if (!pathStep(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start),
                      step))
            return false;
        out.push_back(step);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A path needs a component and at least one field, so "Cart" alone is refused.
    return out.size() >= 2;
}

Component* resolveFieldPath(Engine& engine, const std::vector<PathStep>& path, std::string* why) {
    if (path.empty()) {
        *why = "an empty path";
        return nullptr;
    }
    const PathStep& head = path.front();
    std::vector<Component*> live;
    for (Component* c : engine.componentsInHierarchy(false))
        if (c->typeName() == head.name) live.push_back(c);
    // Without an index the first match is taken. Indexes count from 0 among components of that
    // type, in the order the engine lists them.
    int k = head.index < 0 ? 0 : head.index;
    if (live.empty()) {
        *why = "no live " + head.name;
        return nullptr;
    }
    if (k >= int(live.size())) {
        *why = "only " + std::to_string(live.size()) + " live " + head.name;
        return nullptr;
    }
    return followFields(*live[std::size_t(k)], std::span(path).subspan(1), why);
}

// With no fields left it returns from itself.
Component* followFields(Component& from, std::span<const PathStep> fields, std::string* why) {
    Component* current = &from;
    for (const PathStep& st : fields) {
        FieldFinder f(st.name);
        current->reflect(f);
        std::string where = std::string(current->typeName()) + "." + st.name;
        if (!f.found) {
            *why = std::string(current->typeName()) + " has no field " + st.name;
            return nullptr;
        }
        const RefBase* r = nullptr;
        if (f.isList) {
            if (st.index < 0) {
                *why = where + " is a list: give an index";
                return nullptr;
            }
            if (st.index >= int(f.items.size())) {
                *why = where + " has " + std::to_string(f.items.size()) + " entries";
                return nullptr;
            }
            r = f.items[std::size_t(st.index)];
        } else {
            if (st.index >= 0) {
                *why = where + " is not a list";
                return nullptr;
            }
            r = f.single;
        }
        // The cast also gives null for an object that is not a Component, which is then reported
        // as empty.
        auto* next = r ? dynamic_cast<Component*>(r->object()) : nullptr;
        if (!next) {
            *why = where + (r && r->isDestroyed() ? " was destroyed" : " is empty");
            return nullptr;
        }
        current = next;
    }
    return current;
}

}  // namespace eng
