#pragma once

// A map filled once by a loader and only read in play, shared between copies
// of its holder: copying one (a save state is a copy of the game) costs a
// reference count instead of a node per entry. Reads go to the shared map; a
// write first gives this holder a map of its own when another one shares it,
// so every copy stays an independent value.

#include <cstddef>
#include <map>
#include <memory>
#include <utility>

namespace base {

template <class Key, class Value>
class SharedMap {
public:
    using Map = std::map<Key, Value>;
    using const_iterator = typename Map::const_iterator;
    using value_type = typename Map::value_type;

    const Map& map() const { return map_ ? *map_ : none(); }

    const_iterator begin() const { return map().begin(); }
    const_iterator end() const { return map().end(); }
    const_iterator find(const Key& key) const { return map().find(key); }
    bool contains(const Key& key) const { return map().contains(key); }
    const Value& at(const Key& key) const { return map().at(key); }
    std::size_t size() const { return map().size(); }
    bool empty() const { return map().empty(); }

    Value& operator[](const Key& key) { return own()[key]; }
    Value& at(const Key& key) { return own().at(key); }
    template <class... Args>
    auto emplace(Args&&... args) {
        return own().emplace(std::forward<Args>(args)...);
    }
    std::size_t erase(const Key& key) { return own().erase(key); }
    void clear() { map_.reset(); }

    // Whether both hold the very same map (not merely equal ones).
    bool shares_with(const SharedMap& other) const { return map_ != nullptr && map_ == other.map_; }

    friend bool operator==(const SharedMap& a, const SharedMap& b) { return a.map() == b.map(); }

private:
    static const Map& none() {
        static const Map empty_map;
        return empty_map;
    }
    Map& own() {
        if (!map_) {
            map_ = std::make_shared<Map>();
        } else if (map_.use_count() != 1) {
            map_ = std::make_shared<Map>(*map_);
        }
        return *map_;
    }

    std::shared_ptr<Map> map_;
};

}  // namespace base
