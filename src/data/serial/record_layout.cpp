/*
 * Keeps one process-wide registry of record layouts and of the bindings that tie a record class,
 * version and variant to a layout, all behind one mutex. Layouts are interned by content: a hash
 * picks the candidates and SameContent settles equality, so equal registrations share one object.
 * AddLayoutBinding interns the content and then stores a keyed binding, or an unkeyed one once the
 * keyed map is full; ContentLayoutBinding always gives an unkeyed one. FindLayoutBinding looks in
 * a per-thread cache before it takes the lock, and both it and AddLayoutBinding fill that cache.
 */
#include "data/serial/record_layout.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace {

// Keyed bindings kept at most: far beyond the classes times the versions a project holds,
// small enough that files naming every possible version cannot exhaust the memory.
constexpr std::size_t kMaxKeyedBindings = std::size_t{1} << 14;

struct Key {
    const std::type_info* type;
    std::uint32_t version;
    std::uint32_t variant;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        const std::size_t t = std::hash<const void*>()(k.type);
        // Equal keys always hash alike, which is all the map and the cache index need; the version
        // is scaled by a large odd constant and the variant shifted left by 7 before the three are
        // combined.
        return t ^ (std::size_t{k.version} * 0x9E3779B97F4A7C15ull) ^ (std::size_t{k.variant} << 7);
    }
};

std::size_t ContentHash(const std::vector<FieldSlot>& fields,
                        const std::vector<StringSlot>& strings) {
    // Seeded with both counts, so contents that differ only in how many slots they have start from
    // different values.
    std::size_t h = fields.size() * 31 + strings.size();
    const auto mix = [&h](std::size_t v) { h = (h ^ v) * 0x100000001B3ull; };
    for (const FieldSlot& f : fields) {
        mix(static_cast<std::size_t>(f.offset));
        mix(f.count);
        mix(static_cast<std::size_t>(f.size));
        // Names are mixed in by address, not by text: slots whose names have equal text at
        // different addresses make different layouts.
        mix(reinterpret_cast<std::uintptr_t>(f.name));
    }
    for (const StringSlot& s : strings) {
        mix(static_cast<std::size_t>(s.offset));
        mix(reinterpret_cast<std::uintptr_t>(s.name));
    }
    return h;
}

bool SameContent(const RecordLayout& layout, const std::vector<FieldSlot>& fields,
                 const std::vector<StringSlot>& strings) {
    if (layout.fields.size() != fields.size() || layout.strings.size() != strings.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldSlot& a = layout.fields.data()[i];
        const FieldSlot& b = fields[i];
        // The name is compared by address as well, matching the hash above.
        if (a.offset != b.offset || a.count != b.count || a.size != b.size || a.name != b.name) {
            return false;
        }
    }
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const StringSlot& a = layout.strings.data()[i];
        if (a.offset != strings[i].offset || a.name != strings[i].name) return false;
    }
    return true;
}

// Everything ever registered. Entries are never removed, so the pointers handed out stay
// valid for the whole run and may be read without the lock.
struct Registry {
    std::mutex lock;
    std::unordered_multimap<std::size_t, std::unique_ptr<RecordLayout>> layouts;
    std::unordered_map<Key, std::unique_ptr<LayoutBinding>, KeyHash> keyed;
    std::map<std::pair<const std::type_info*, const RecordLayout*>, std::unique_ptr<LayoutBinding>>
        unkeyed;

    // Under the lock.
    const RecordLayout* Intern(const std::vector<FieldSlot>& fields,
                               const std::vector<StringSlot>& strings) {
        const std::size_t hash = ContentHash(fields, strings);
        // Every layout under the same hash is compared in full, so a hash collision costs a
        // comparison and never merges two different contents.
        const auto [first, last] = layouts.equal_range(hash);
        for (auto it = first; it != last; ++it) {
            if (SameContent(*it->second, fields, strings)) return it->second.get();
        }
        auto layout = std::make_unique<RecordLayout>();
        layout->fields.reserve(fields.size());
        for (const FieldSlot& f : fields) {
            layout->fields.push_back(f);
            // The stored size of a slot is count times size: a slot of 3 elements of 4 bytes adds
            // 12.
            layout->fieldBytes += std::size_t{f.count} * static_cast<std::size_t>(f.size);
        }
        layout->strings.reserve(strings.size());
        for (const StringSlot& s : strings) layout->strings.push_back(s);
        const RecordLayout* result = layout.get();
        layouts.emplace(hash, std::move(layout));
        return result;
    }

    // Under the lock.
    const LayoutBinding* Unkeyed(const std::type_info& type, const RecordLayout* layout) {
        // The first call for a type and layout pair inserts a null entry that is filled below, so
        // each pair gets exactly one unkeyed binding; its version stays 0 and keyed stays false.
        std::unique_ptr<LayoutBinding>& binding = unkeyed[{&type, layout}];
        if (!binding) {
            binding = std::make_unique<LayoutBinding>();
            binding->type = &type;
            binding->layout = layout;
        }
        return binding.get();
    }
};

// Made on first use and never destroyed: records may be bound while static objects are
// being made or destroyed.
Registry& TheRegistry() {
    static Registry* registry = new Registry;
    return *registry;
}

// The bindings this thread found last, so that binding a record takes no lock once its class
// and version are known here. Plain values only: usable at any time of the thread's life.
struct CachedBinding {
    Key key;
    const LayoutBinding* binding;
};
constexpr std::size_t kCacheSize = 256;
// Zero-initialised, so a null binding marks an empty slot. Each index holds one key: a new key at
// the same index replaces the old one.
thread_local CachedBinding t_cache[kCacheSize] = {};

std::size_t CacheIndex(const Key& key) {
    return KeyHash()(key) % kCacheSize;
}

}  // namespace

const LayoutBinding* FindLayoutBinding(const std::type_info& type, std::uint32_t version,
                                       std::uint32_t variant) {
    const Key key{&type, version, variant};
    CachedBinding& cached = t_cache[CacheIndex(key)];
    // The binding is checked first, so an empty slot never compares its zero key.
    if (cached.binding && cached.key == key) return cached.binding;
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    const auto it = registry.keyed.find(key);
    // A miss is not cached, so a later AddLayoutBinding of the key is found on the next call.
    if (it == registry.keyed.end()) return nullptr;
    cached = CachedBinding{key, it->second.get()};
    return cached.binding;
}

const LayoutBinding* AddLayoutBinding(const std::type_info& type, std::uint32_t version,
                                      std::uint32_t variant, const std::vector<FieldSlot>& fields,
                                      const std::vector<StringSlot>& strings) {
    const Key key{&type, version, variant};
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The content is interned before the key is looked up, so it is kept even when the key already
    // had a binding; that older binding is returned and the two contents are not compared.
    const RecordLayout* layout = registry.Intern(fields, strings);
    if (const auto it = registry.keyed.find(key); it != registry.keyed.end()) {
        return it->second.get();
    }
    // Past the cap the binding is unkeyed and not cached, so FindLayoutBinding keeps returning
    // null for this key and every record of it registers again.
    if (registry.keyed.size() >= kMaxKeyedBindings) return registry.Unkeyed(type, layout);
    auto binding = std::make_unique<LayoutBinding>();
    binding->type = &type;
    binding->version = version;
    binding->variant = variant;
    binding->keyed = true;
    binding->layout = layout;
    const LayoutBinding* result = binding.get();
    registry.keyed.emplace(key, std::move(binding));
    // The adding thread finds its binding without the lock; other threads fill their own caches on
    // their first FindLayoutBinding.
    t_cache[CacheIndex(key)] = CachedBinding{key, result};
    return result;
}

const LayoutBinding* ContentLayoutBinding(const std::type_info& type,
                                          const std::vector<FieldSlot>& fields,
                                          const std::vector<StringSlot>& strings) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.Unkeyed(type, registry.Intern(fields, strings));
}

const RecordLayout& EmptyRecordLayout() {
    // No fields, no strings and a fieldBytes of 0; never destroyed, so the reference stays valid
    // while static objects are being destroyed.
    static const RecordLayout* empty = new RecordLayout;
    return *empty;
}

std::size_t RecordLayoutCount() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Counts the interned layouts, not the bindings that point at them.
    return registry.layouts.size();
}
