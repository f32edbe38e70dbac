// ofEvent<T>: an ordered list of listeners. Listeners run by ascending
// priority and, at equal priority, in the order they were added. A listener
// that returns bool can consume the event: returning true stops delivery.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ofConstants.h"

namespace ofEventDetail {
// Identity of a (object, member function) pair, so that it can be removed later.
struct ListenerId {
    const void* object = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    bool operator==(const ListenerId& o) const {
        return object == o.object && std::memcmp(method, o.method, sizeof(method)) == 0;
    }
};

template <class M> ListenerId makeId(const void* object, M method) {
    static_assert(sizeof(M) <= sizeof(ListenerId::method), "member pointer too large");
    ListenerId id;
    id.object = object;
    std::memcpy(id.method, &method, sizeof(M));
    return id;
}

template <class Fn> struct Listener {
    int priority;
    uint64_t order;
    ListenerId id;
    Fn fn;
};

// The list itself, shared by ofEvent<T> and ofEvent<void>.
template <class Fn> class ListenerList {
public:
    void add(ListenerId id, int priority, Fn fn) {
        remove(id);
        auto entry = std::make_shared<Listener<Fn>>(Listener<Fn>{priority, nextOrder_++, id, std::move(fn)});
        auto at = std::upper_bound(listeners_.begin(), listeners_.end(), priority,
                                   [](int p, const std::shared_ptr<Listener<Fn>>& l) { return p < l->priority; });
        listeners_.insert(at, std::move(entry));
    }
    void remove(ListenerId id) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [&](const std::shared_ptr<Listener<Fn>>& l) { return l->id == id; }),
                         listeners_.end());
    }
    // A snapshot, so listeners may add or remove listeners while being called.
    std::vector<std::shared_ptr<Listener<Fn>>> snapshot() const { return listeners_; }
    bool isRegistered(ListenerId id) const {
        return std::any_of(listeners_.begin(), listeners_.end(),
                           [&](const std::shared_ptr<Listener<Fn>>& l) { return l->id == id; });
    }
    size_t size() const { return listeners_.size(); }
    void clear() { listeners_.clear(); }

private:
    std::vector<std::shared_ptr<Listener<Fn>>> listeners_;
    uint64_t nextOrder_ = 0;
};
}  // namespace ofEventDetail

template <class T> class ofEvent {
public:
    using Fn = std::function<bool(T&)>;

    template <class Obj> void add(Obj* obj, void (Obj::*method)(T&), int priority) {
        list_.add(ofEventDetail::makeId(obj, method), priority, [obj, method](T& a) { (obj->*method)(a); return false; });
    }
    template <class Obj> void add(Obj* obj, bool (Obj::*method)(T&), int priority) {
        list_.add(ofEventDetail::makeId(obj, method), priority, [obj, method](T& a) { return (obj->*method)(a); });
    }
    template <class Obj, class M> void remove(Obj* obj, M method, int = 0) { list_.remove(ofEventDetail::makeId(obj, method)); }
    template <class Obj, class M> bool isRegistered(Obj* obj, M method) const {
        return list_.isRegistered(ofEventDetail::makeId(obj, method));
    }

    // Calls the listeners in order; returns true when one of them consumed the event.
    bool notify(T& args) {
        for (auto& l : list_.snapshot()) {
            if (l->fn(args)) return true;
        }
        return false;
    }
    size_t size() const { return list_.size(); }
    void clear() { list_.clear(); }

private:
    ofEventDetail::ListenerList<Fn> list_;
};

// An event without arguments (a button's trigger).
template <> class ofEvent<void> {
public:
    using Fn = std::function<void()>;

    template <class Obj> void add(Obj* obj, void (Obj::*method)(), int priority) {
        list_.add(ofEventDetail::makeId(obj, method), priority, [obj, method]() { (obj->*method)(); });
    }
    template <class Obj, class M> void remove(Obj* obj, M method, int = 0) { list_.remove(ofEventDetail::makeId(obj, method)); }
    void notify() {
        for (auto& l : list_.snapshot()) l->fn();
    }
    size_t size() const { return list_.size(); }

private:
    ofEventDetail::ListenerList<Fn> list_;
};

template <class T, class Obj, class M>
void ofAddListener(ofEvent<T>& event, Obj* obj, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.add(obj, method, priority);
}

template <class T, class Obj, class M>
void ofRemoveListener(ofEvent<T>& event, Obj* obj, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
    event.remove(obj, method, priority);
}
