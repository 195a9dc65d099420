/*
 * Builds a tree of game objects from scene JSON and the prefab files it names, in two passes. The
 * first makes objects, attaches components and notes each component's JSON values as a binding;
 * the second binds the fields once the whole tree exists, so references may point to objects
 * written later. SceneBuild holds the state of one build, while SceneLoader finds the files and
 * keeps parsed prefabs between builds. A problem found on the way is thrown as a SceneError naming
 * file and place, and the unfinished roots are destroyed with the build.
 */
#include "platform/scene/scene_loader.hpp"

#include "platform/core/component.hpp"
#include "platform/scene/bind_context.hpp"
#include "platform/system/file_text.hpp"
#include "platform/system/interrupt.hpp"
#include "platform/system/json_text.hpp"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace vel {

namespace {

using nlohmann::json;
using FileName = std::shared_ptr<const std::string>;

// Stands in a message where an object's path would, for problems that belong to the file as a
// whole.
constexpr std::string_view kFileLevel = "(file)";

// Messages stay on one line whatever the file holds.
std::string oneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Messages read file, place, problem, as in "a.json: Menu/Play: object without ...", and the
// joined text is put on one line.
[[noreturn]] void fail(const std::string& file, std::string_view where, const std::string& problem) {
    throw SceneError(oneLine(file + ": " + std::string(where) + ": " + problem));
}

// Parses a scene or prefab file; malformed text names its line and column.
json parseDocument(std::string_view text, const std::string& file, std::string_view where) {
    try {
        return parseJsonText(text, JsonLimits{SceneLoader::kMaxJsonDepth, true});
    } catch (const JsonTextError& error) {
        // The parser's own error type stops here, so callers meet a bad file as the same
        // SceneError as a bad object.
        fail(file, where, std::string("malformed JSON ") + error.what());
    }
}

// A misspelt key ends the build instead of being ignored, so a new key must be added to the lists
// passed in here as well as to the code that reads it.
void checkKeys(const json& object, std::initializer_list<std::string_view> allowed, const std::string& file,
               std::string_view where, std::string_view what) {
    for (const auto& item : object.items()) {
        bool known = false;
        for (auto key : allowed) known = known || key == item.key();
        if (!known) fail(file, where, "unknown key \"" + item.key() + "\" in " + std::string(what));
    }
}

// The caller picks the z of a two-number vector: positions use 0 and scales use 1, so a scale of
// [2, 3] becomes (2, 3, 1).
std::optional<Vec3> vectorOf(const json& value, float defaultZ) {
    if (!value.is_array() || value.size() < 2 || value.size() > 3) return std::nullopt;
    for (const auto& v : value)
        if (!v.is_number()) return std::nullopt;
    return Vec3{value[0].get<float>(), value[1].get<float>(),
                value.size() > 2 ? value[2].get<float>() : defaultZ};
}

// Where a piece of scene text comes from: its file, and the root of the prefab instance it
// belongs to (the base of "./" references; null outside prefabs).
struct Source {
    // Shared because the bindings need the name in messages long after the function that opened
    // the file has returned.
    FileName file;
    GameObject* base = nullptr;
};

// Serves one `run`, which hands out the roots; the lists and counters are not reset for another.
class SceneBuild {
public:
    SceneBuild(Engine& engine, SceneLoader& loader) : engine_(engine), loader_(loader) {}

    std::vector<std::unique_ptr<GameObject>> run(const json& document, const FileName& file) {
        if (!document.is_object() || !document.contains("objects"))
            fail(*file, kFileLevel, "expected {\"objects\": [...]}, got " + describeValue(document));
        checkKeys(document, {"objects"}, *file, kFileLevel, "the scene");
        const json& objects = document["objects"];
        if (!objects.is_array())
            fail(*file, kFileLevel, "\"objects\": expected an array, got " + describeValue(objects));
        for (std::size_t i = 0; i < objects.size(); ++i)
            buildObject(objects[i], nullptr, Source{file, nullptr}, "objects[" + std::to_string(i) + "]",
                        nullptr);
        // The bindings point into `document`, so the caller has to keep it alive until this
        // returns.
        bindFields();
        // The roots are a member, which a plain return would try to copy, and unique pointers
        // cannot be copied.
        return std::move(roots_);
    }

private:
    // One component's pending values: its entry in a components list or its part of an override.
    // Neither pointer owns anything; the object tree holds the component and the parsed document
    // holds the values.
    struct Binding {
        Component* component;
        const json* values;
        Source source;
    };

    // Made afresh for each field. It resolves references from the binding's source and puts the
    // file, the object's path and the field's label in front of a problem.
    class FieldContext : public BindContext {
    public:
        FieldContext(SceneBuild& build, const Binding& binding, std::string label)
            : build_(build), binding_(binding), label_(std::move(label)) {}

        GameObject* resolveObject(const json& value) override {
            if (value.is_null()) return nullptr;
            const std::string& path = refPath(value);
            if (value.contains("component")) stop("an object reference takes no \"component\"");
            return target(path);
        }

        Component* resolveComponent(const json& value, const FieldType& type) override {
            if (value.is_null()) return nullptr;
            const std::string& path = refPath(value);
            GameObject* object = target(path);
            if (value.contains("component")) {
                const json& name = value["component"];
                if (!name.is_string())
                    stop("\"component\": expected a type name, got " + describeValue(name));
                const auto& wanted = name.get_ref<const std::string&>();
                // With a type named, the first component of that name decides: if the field does
                // not accept it, the search ends in an error and later ones are not tried.
                for (const auto& c : object->components()) {
                    if (c->typeName() != wanted) continue;
                    if (!type.accepts(c.get()))
                        stop(wanted + " on \"" + path + "\" is not a " + std::string(type.typeName));
                    return c.get();
                }
                stop("\"" + path + "\" has no " + wanted);
            }
            // Without a named type, the first component in the object's list that the field
            // accepts is taken.
            for (const auto& c : object->components())
                if (type.accepts(c.get())) return c.get();
            stop("\"" + path + "\" has no " + std::string(type.typeName));
        }

        [[noreturn]] void fail(const std::string& problem) override { stop(problem); }

    private:
        [[noreturn]] void stop(const std::string& problem) const {
            // A problem that opens with a bracket follows the label directly, so the bracket reads
            // as part of the field's name.
            std::string sep = problem.starts_with("[") ? "" : ": ";
            vel::fail(*binding_.source.file, binding_.component->gameObject().path(),
                      label_ + elementSuffix() + sep + problem);
        }

        // Returns a reference into the JSON itself, valid as long as the document is.
        const std::string& refPath(const json& value) {
            if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string())
                stop("expected a reference {\"ref\": \"path\"} or null, got " + describeValue(value));
            for (const auto& item : value.items())
                if (item.key() != "ref" && item.key() != "component")
                    stop("unknown key \"" + item.key() + "\" in a reference");
            return value["ref"].get_ref<const std::string&>();
        }

        // Does not return null: a path that leads nowhere ends the build with the reason the
        // search gave.
        GameObject* target(const std::string& path) {
            std::string problem;
            GameObject* found = build_.resolvePath(path, binding_.source.base, problem);
            if (!found) stop(problem);
            return found;
        }

        SceneBuild& build_;
        const Binding& binding_;
        std::string label_;
    };

    // Finds `path` ("a/b", "./a/b", ".") from the scene root or from `base`; on failure returns
    // null with `problem` set.
    GameObject* resolvePath(std::string_view path, GameObject* base, std::string& problem) const {
        // Kept whole for messages, since the prefix is cut off `path` below.
        std::string written(path);
        if (path == ".") {
            if (!base) problem = "reference \".\" outside a prefab instance";
            return base;
        }
        GameObject* at = nullptr;
        // For "./a/b" the walk gets "a/b" and starts below the instance's root.
        if (path.starts_with("./")) {
            path.remove_prefix(2);
            at = base;
        }
        return walk(at, path, written, problem);
    }

    // Walks `path` by names below `start` (null: the scene's roots).
    GameObject* walk(GameObject* start, std::string_view path, const std::string& written,
                     std::string& problem) const {
        if (path.empty()) {
            problem = "empty path \"" + written + "\"";
            return nullptr;
        }
        GameObject* at = start;
        while (true) {
            auto slash = path.find('/');
            std::string_view name = path.substr(0, slash);
            // Catches "a//b" and also "a/", where nothing is left after the last slash.
            if (name.empty()) {
                problem = "bad path \"" + written + "\" (empty name)";
                return nullptr;
            }
            const auto& candidates = at ? at->children() : roots_;
            GameObject* match = nullptr;
            // Counts every sibling of that name instead of stopping at the first. Duplicate names
            // are allowed in a scene and become an error only when a path passes through them.
            int count = 0;
            for (const auto& c : candidates)
                if (c->name() == name) match = match ? match : c.get(), ++count;
            if (count == 0) {
                problem = "no object \"" + written + "\"";
                return nullptr;
            }
            if (count > 1) {
                problem = "\"" + written + "\" is ambiguous: " + std::to_string(count) + " objects named \"" +
                          std::string(name) + "\" " +
                          (at ? "under \"" + at->path() + "\"" : "at the scene root");
                return nullptr;
            }
            at = match;
            // The last name has no slash after it: for "a/b" the first round finds "a" and cuts
            // the path to "b", and the second returns its match.
            if (slash == std::string_view::npos) return at;
            path.remove_prefix(slash + 1);
        }
    }

    // The reference stays good when more objects are added, because the lists move the owning
    // pointers and not the objects.
    GameObject& makeObject(std::string name, GameObject* parent) {
        auto made = std::make_unique<GameObject>(engine_, std::move(name));
        GameObject& object = *made;
        if (parent)
            parent->adoptChild(std::move(made));
        else
            roots_.push_back(std::move(made));
        return object;
    }

    static std::string childWhere(const GameObject& parent, std::size_t index) {
        return parent.path() + "/children[" + std::to_string(index) + "]";
    }

    // An object (or a prefab instance) from `node`, under `parent`. `where` names it in messages
    // until it has a name; `name` replaces the written name (prefab instances).
    GameObject& buildObject(const json& node, GameObject* parent, Source source, const std::string& where,
                            const std::string* name) {
        const std::string& file = *source.file;
        if (!node.is_object()) fail(file, where, "expected an object, got " + describeValue(node));
        // Objects inside objects (prefab instances included) stay few levels deep, so neither this
        // builder nor anything that walks the tree later can run out of stack.
        struct Level {
            // Lowered by the destructor, so each way out, early returns and throws included,
            // restores the count. An instance takes two levels while its prefab is built, one for
            // the entry and one for the prefab's root.
            int& depth;
            ~Level() { --depth; }
        } level{++depth_};
        if (depth_ > SceneLoader::kMaxObjectDepth)
            fail(file, parent ? parent->path() : where,
                 "objects nested deeper than " + std::to_string(SceneLoader::kMaxObjectDepth) + " levels");
        // Comes after the depth check, so instances are held to it as well. A prefab's root may
        // itself be an instance of another prefab.
        if (node.contains("prefab")) return buildInstance(node, parent, source, where, name);
        if (!name) {
            if (!node.contains("name")) fail(file, where, "object without \"name\"");
            const json& written = node["name"];
            if (!written.is_string())
                fail(file, where, "\"name\": expected a string, got " + describeValue(written));
            name = &written.get_ref<const std::string&>();
        }
        GameObject& object = makeObject(*name, parent);
        // Counted after the object is made, so that the message can give its full path.
        if (++built_ > SceneLoader::kMaxObjects)
            fail(file, object.path(),
                 "the scene builds more than " + std::to_string(SceneLoader::kMaxObjects) + " objects");
        // Checked now and then: a large scene stops soon after the program is asked to quit.
        if (built_ % 256 == 0 && interruptRequested()) fail(file, object.path(), "loading stopped: asked to quit");
        checkKeys(node, {"name", "tag", "active", "position", "rotation", "scale", "components", "children"},
                  file, object.path(), "an object");
        // Inside a prefab file the file's root object is the base of "./" references.
        if (isPrefabRoot_) {
            // `source` is this call's own copy, so the new base reaches this object's components
            // and children but not the caller. The flag is cleared before the children are built,
            // or each would become a base of its own.
            source.base = &object;
            isPrefabRoot_ = false;
        }
        applyObjectKeys(object, node, file);
        addComponents(object, node, source);
        addChildren(object, node, source);
        return object;
    }

    // Builds the prefab's root through `buildObject` and then applies the entry on top of it, so
    // what the instance writes wins over what the prefab wrote.
    GameObject& buildInstance(const json& node, GameObject* parent, const Source& source,
                              const std::string& where, const std::string* name) {
        const std::string& file = *source.file;
        const json& prefabName = node["prefab"];
        if (!prefabName.is_string() || !SceneLoader::validName(prefabName.get_ref<const std::string&>()))
            fail(file, where, "\"prefab\": expected a prefab name, got " + describeValue(prefabName));
        const auto& prefab = prefabName.get_ref<const std::string&>();
        if (!name && node.contains("name")) {
            if (!node["name"].is_string())
                fail(file, where, "\"name\": expected a string, got " + describeValue(node["name"]));
            name = &node["name"].get_ref<const std::string&>();
        }
        // The path the root will have, for example "Menu/Play", worked out early because the
        // object does not exist yet when the checks below may fail.
        std::string whereNamed = name ? (parent ? parent->path() + "/" : std::string()) + *name : where;
        checkKeys(node,
                  {"prefab", "name", "tag", "active", "position", "rotation", "scale", "components",
                   "children", "overrides"},
                  file, whereNamed, "a prefab instance");

        // Only prefabs still being built are in the list, so using one twice side by side is fine,
        // while a prefab that reaches itself is reported as "a -> b -> a".
        for (const auto& open : expanding_) {
            if (open != prefab) continue;
            std::string chain;
            for (const auto& p : expanding_) chain += p + " -> ";
            fail(file, whereNamed, "prefab recursion: " + chain + prefab);
        }
        auto document = loader_.prefab(prefab, whereNamed);
        if (!document)
            fail(file, whereNamed,
                 "no prefab \"" + prefab + "\" (" + loader_.prefabPath(prefab).generic_string() + ")");
        // The loader may swap its cached copy when the file changes, so the build holds its own
        // share until the fields are bound.
        documents_.push_back(document);

        auto prefabFile = std::make_shared<const std::string>(loader_.prefabPath(prefab).generic_string());
        // Pushed for just as long as the root is built, so the recursion check sees this prefab in
        // nested entries. A throw skips the pop, but it also ends the build.
        expanding_.push_back(prefab);
        isPrefabRoot_ = true;
        // The base is null here because the root does not exist yet; `buildObject` fills it in
        // once it has made the object.
        GameObject& root = buildObject(*document, parent, Source{prefabFile, nullptr}, whereNamed, name);
        isPrefabRoot_ = false;
        expanding_.pop_back();

        // Everything written in the instance entry belongs to this instance.
        Source own{source.file, &root};
        // Keys the entry leaves out keep the prefab's values, while its components and children
        // are added after the prefab's own.
        applyObjectKeys(root, node, file);
        addComponents(root, node, own);
        addChildren(root, node, own);
        // Comes last, so the paths can also reach children the entry has just added.
        if (node.contains("overrides")) applyOverrides(root, node["overrides"], own, prefab);
        return root;
    }

    void applyOverrides(GameObject& root, const json& overrides, const Source& source,
                        const std::string& prefab) {
        const std::string& file = *source.file;
        if (!overrides.is_object())
            fail(file, root.path(),
                 "\"overrides\": expected an object {\"path\": {...}}, got " + describeValue(overrides));
        for (const auto& item : overrides.items()) {
            GameObject* target = &root;
            // The key "." changes the instance's root; other keys are paths below it, written
            // without "./".
            if (item.key() != ".") {
                std::string problem;
                target = walk(&root, item.key(), item.key(), problem);
                if (!target) fail(file, root.path(), "override of prefab " + prefab + ": " + problem);
            }
            const json& changes = item.value();
            if (!changes.is_object())
                fail(file, target->path(), "override: expected an object, got " + describeValue(changes));
            checkKeys(changes, {"tag", "active", "position", "rotation", "scale", "components", "children"}, file,
                      target->path(), "an override");
            applyObjectKeys(*target, changes, file);
            // Children an instance adds below one of the prefab's objects, counted as deep as
            // they really stand.
            int below = 0;
            // For the key "a/b" this counts 2, so children added there are built as if the walk
            // had come down two more levels.
            for (const GameObject* o = target; o != &root; o = o->parent()) ++below;
            depth_ += below;
            addChildren(*target, changes, source);
            depth_ -= below;
            if (!changes.contains("components")) continue;
            const json& components = changes["components"];
            if (!components.is_object())
                fail(file, target->path(),
                     "override \"components\": expected an object {\"Type\": {...}}, got " +
                         describeValue(components));
            for (const auto& entry : components.items()) {
                Component* component = nullptr;
                // With several components of one type on the object, the first is the one changed.
                for (const auto& c : target->components())
                    if (c->typeName() == entry.key()) {
                        component = c.get();
                        break;
                    }
                if (!component) fail(file, target->path(), "override: no " + entry.key() + " to change");
                const json& values = entry.value();
                if (!values.is_object())
                    fail(file, target->path(),
                         "override of " + entry.key() + ": expected an object, got " + describeValue(values));
                applyEnabled(*component, values, file);
                // Queued behind the prefab's own binding for the same component, so the override's
                // values are written later and replace the earlier ones field by field.
                bindings_.push_back({component, &values, source});
            }
        }
    }

    // Touches only what the node writes, which lets the same function serve new objects, instance
    // entries and overrides.
    static void applyObjectKeys(GameObject& object, const json& node, const std::string& file) {
        auto where = [&] { return object.path(); };
        if (auto it = node.find("tag"); it != node.end()) {
            if (!it->is_string())
                fail(file, where(), "\"tag\": expected a string, got " + describeValue(*it));
            object.setTag(it->get<std::string>());
        }
        if (auto it = node.find("active"); it != node.end()) {
            if (!it->is_boolean())
                fail(file, where(), "\"active\": expected true or false, got " + describeValue(*it));
            object.setActive(it->get<bool>());
        }
        Transform& t = object.transform();
        if (auto it = node.find("position"); it != node.end()) {
            // Two numbers set z to 0 even where a prefab had given another z.
            auto v = vectorOf(*it, 0.0f);
            if (!v)
                fail(file, where(), "\"position\": expected [x, y] or [x, y, z], got " + describeValue(*it));
            t.setLocalPosition(*v);
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            if (it->is_number()) {
                // A single number turns the object about z: 90 becomes (0, 0, 90).
                t.setLocalEuler({0, 0, it->get<float>()});
            } else {
                // The size is checked here because `vectorOf` would also take two numbers, which
                // are not accepted for a rotation.
                auto v = it->is_array() && it->size() == 3 ? vectorOf(*it, 0.0f) : std::nullopt;
                if (!v)
                    fail(file, where(),
                         "\"rotation\": expected degrees or [x, y, z], got " + describeValue(*it));
                t.setLocalEuler(*v);
            }
        }
        if (auto it = node.find("scale"); it != node.end()) {
            if (it->is_number()) {
                float s = it->get<float>();
                // One number scales x and y alike and leaves z at 1, so 2 becomes (2, 2, 1).
                t.setLocalScale({s, s, 1});
            } else {
                auto v = vectorOf(*it, 1.0f);
                if (!v)
                    fail(file, where(),
                         "\"scale\": expected a number, [x, y] or [x, y, z], got " + describeValue(*it));
                t.setLocalScale(*v);
            }
        }
    }

    // Runs while the tree is built, not with the fields; without the key the component keeps its
    // present state.
    static void applyEnabled(Component& component, const json& values, const std::string& file) {
        auto it = values.find("enabled");
        if (it == values.end()) return;
        if (!it->is_boolean())
            fail(file, component.gameObject().path(),
                 std::string(component.typeName()) + " \"enabled\": expected true or false, got " +
                     describeValue(*it));
        component.setEnabled(it->get<bool>());
    }

    void addComponents(GameObject& object, const json& node, const Source& source) {
        auto it = node.find("components");
        if (it == node.end()) return;
        const std::string& file = *source.file;
        if (!it->is_array())
            fail(file, object.path(), "\"components\": expected an array, got " + describeValue(*it));
        for (std::size_t i = 0; i < it->size(); ++i) {
            const json& entry = (*it)[i];
            std::string which = "components[" + std::to_string(i) + "]";
            if (!entry.is_object())
                fail(file, object.path(), which + ": expected an object, got " + describeValue(entry));
            auto type = entry.find("type");
            if (type == entry.end()) fail(file, object.path(), which + ": component without \"type\"");
            if (!type->is_string())
                fail(file, object.path(),
                     which + ": \"type\": expected a string, got " + describeValue(*type));
            const auto& typeName = type->get_ref<const std::string&>();
            auto component = engine_.components().create(typeName);
            if (!component) fail(file, object.path(), "unknown component type \"" + typeName + "\"");
            // Taken before the pointer is moved away; the component stays at its address when its
            // ownership passes to the object.
            Component& made = *component;
            object.attach(std::move(component));
            applyEnabled(made, entry, file);
            // The whole entry is noted and not its fields, which must wait until the objects they
            // may refer to exist.
            bindings_.push_back({&made, &entry, source});
        }
    }

    void addChildren(GameObject& object, const json& node, const Source& source) {
        auto it = node.find("children");
        if (it == node.end()) return;
        if (!it->is_array())
            fail(*source.file, object.path(), "\"children\": expected an array, got " + describeValue(*it));
        // The index in messages counts entries of this node's array, so children that an instance
        // adds start again at 0 even when the prefab already gave the object some.
        for (std::size_t i = 0; i < it->size(); ++i)
            buildObject((*it)[i], &object, source, childWhere(object, i), nullptr);
    }

    void bindFields() {
        // Must go in the order of noting: a prefab's values stand before the overrides of the same
        // component, and the last write to a field stays.
        for (const auto& binding : bindings_) {
            Component& component = *binding.component;
            for (const auto& item : binding.values->items()) {
                // The type was used to create the component, and the enabled state was set while
                // building, so neither is looked up as a field.
                if (item.key() == "type" || item.key() == "enabled") continue;
                const FieldInfo* field = component.findField(item.key());
                // An unknown name is an error, so a field renamed in code shows up in each scene
                // that still uses the old name and is loaded.
                if (!field)
                    fail(*binding.source.file, component.gameObject().path(),
                         std::string(component.typeName()) + " has no field \"" + item.key() + "\"");
                FieldContext context(*this, binding,
                                     "field " + std::string(component.typeName()) + "." + item.key());
                // The type's binder checks the JSON and writes straight to the field's address in
                // the component.
                field->type->bind(*field->type, field->address, item.value(), context);
            }
        }
    }

    Engine& engine_;
    SceneLoader& loader_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Binding> bindings_;
    std::vector<std::shared_ptr<const json>> documents_;  // prefab texts the bindings point into
    std::vector<std::string> expanding_;                  // prefabs being built, outermost first
    // True from the opening of a prefab until its root object is made; nested instances set it
    // again for their own root.
    bool isPrefabRoot_ = false;
    int depth_ = 0;            // objects being built, outermost first
    std::size_t built_ = 0;    // objects made so far
};

}  // namespace

SceneLoader::SceneLoader(std::filesystem::path assetsDirectory) : assets_(std::move(assetsDirectory)) {}

SceneLoader::~SceneLoader() = default;

void SceneLoader::setAssetsDirectory(std::filesystem::path directory) {
    assets_ = std::move(directory);
    // Cached prefabs are keyed by name alone, so those from the old folder would otherwise be
    // found under the same names.
    prefabs_.clear();
}

// Slashes in the name become folders: "menu/main" gives scenes/menu/main.json under the assets
// folder. The name is not checked here.
std::filesystem::path SceneLoader::scenePath(std::string_view sceneName) const {
    return assets_ / "scenes" / (std::string(sceneName) + ".json");
}

std::filesystem::path SceneLoader::prefabPath(std::string_view prefabName) const {
    return assets_ / "prefabs" / (std::string(prefabName) + ".json");
}

// Names become file paths, so only letters, digits, '_', '-' and single inner slashes pass.
// Without dots a name cannot hold "..", and without a leading slash it cannot be absolute.
bool SceneLoader::validName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    char previous = 0;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == '/';
        // Remembering the previous character is what refuses "a//b".
        if (!plain || (c == '/' && previous == '/')) return false;
        previous = c;
    }
    return true;
}

std::vector<std::unique_ptr<GameObject>> SceneLoader::build(Engine& engine, std::string_view sceneName) {
    // Checked before a path is made of the name, so a bad name does not reach the file system.
    if (!validName(sceneName))
        fail(std::string(sceneName), kFileLevel, "not a scene name (letters, digits, '_', '-', '/')");
    std::string file = scenePath(sceneName).generic_string();
    std::string why;
    auto text = readFileText(scenePath(sceneName), &why, kMaxFileBytes);
    if (!text) fail(file, kFileLevel, "cannot read the scene file: " + why);
    return buildFromText(engine, *text, file);
}

// `fileName` appears only in messages here; no file of that name is opened.
std::vector<std::unique_ptr<GameObject>> SceneLoader::buildFromText(Engine& engine, std::string_view jsonText,
                                                                    std::string_view fileName) {
    auto file = std::make_shared<const std::string>(fileName);
    json document = parseDocument(jsonText, *file, kFileLevel);
    // Declared after `document`, so the bindings, which point into it, are destroyed first.
    SceneBuild build(engine, *this);
    return build.run(document, file);
}

// Returns the parsed prefab, read again only when the file's time has changed. Null means that the
// file's time could not be had, as for a missing file, and the caller words that error; unreadable
// or malformed text throws from here.
std::shared_ptr<const json> SceneLoader::prefab(std::string_view prefabName, const std::string& where) {
    std::filesystem::path path = prefabPath(prefabName);
    std::error_code error;
    // Taken before the text is read: if the file changes in between, the older time is stored, and
    // the next request sees a difference and reads again.
    auto modified = std::filesystem::last_write_time(path, error);
    if (error) return nullptr;
    auto cached = prefabs_.find(prefabName);
    if (cached != prefabs_.end() && cached->second.modified == modified) return cached->second.document;
    std::string file = path.generic_string();
    std::string why;
    auto text = readFileText(path, &why, kMaxFileBytes);
    if (!text) fail(file, where, "cannot read the prefab file: " + why);
    auto document = std::make_shared<const json>(parseDocument(*text, file, where));
    // Stored only once parsing has succeeded, so a malformed file does not replace an earlier
    // entry. Builds that share the old document keep it alive.
    prefabs_[std::string(prefabName)] = {modified, document};
    return document;
}

}  // namespace vel
