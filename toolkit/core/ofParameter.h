// Named, typed values with a range and a change event, and groups of them.
//
// Copies of a parameter share one value storage, so a control, a group and
// the application all see the same value. The notifying setter (set,
// operator=, eventsSetValue) stores the value, then calls the parameter's
// listeners by priority, then notifies the groups that hold it -- every
// time, also when the value is unchanged. While a parameter is inside its own
// notification a further set only stores. The setter never clamps to the range.
#pragma once
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ofEvent.h"

class ofParameterGroup;

class ofAbstractParameter {
public:
    virtual ~ofAbstractParameter() = default;
    virtual std::string getName() const = 0;
    virtual void setName(const std::string& name) = 0;
    // The value as a settings file stores it.
    virtual std::string toString() const = 0;
    // Parses text as the parameter's type and, when it reads as a number,
    // sets it through the notifying setter. Returns false (and changes nothing)
    // for text that does not start with a number.
    virtual bool fromString(const std::string& text) = 0;
    virtual bool isSerializable() const = 0;
    virtual void setSerializable(bool serializable) = 0;
    // Another handle on the same storage.
    virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;

    std::string getEscapedName() const;
    // The name with each of " <>{}[],()/\." replaced by '_' ("UnknownName" when empty).
    static std::string escape(const std::string& name);

protected:
    friend class ofParameterGroup;
    struct GroupData;
    virtual void addParent(const std::shared_ptr<GroupData>& parent) = 0;
    static void notifyParents(const std::vector<std::weak_ptr<GroupData>>& parents, ofAbstractParameter& changed);
};

struct ofAbstractParameter::GroupData {
    std::string name;
    std::vector<std::shared_ptr<ofAbstractParameter>> parameters;
    ofEvent<ofAbstractParameter> changedE;
    bool serializable = true;
    std::vector<std::weak_ptr<GroupData>> parents;
};

class ofParameterGroup : public ofAbstractParameter {
public:
    ofParameterGroup() : obj_(std::make_shared<GroupData>()) {}

    // Appends a handle on p's storage; the group is notified whenever p is set.
    void add(ofAbstractParameter& p);
    void clear() { obj_->parameters.clear(); }
    size_t size() const { return obj_->parameters.size(); }
    ofAbstractParameter& get(size_t i) const { return *obj_->parameters.at(i); }
    std::shared_ptr<ofAbstractParameter> getShared(size_t i) const { return obj_->parameters.at(i); }
    // Names are empty for a group never named; a settings file writes "group" then.
    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }
    std::string toString() const override { return ""; }
    bool fromString(const std::string&) override { return false; }
    bool isSerializable() const override { return obj_->serializable; }
    void setSerializable(bool s) override { obj_->serializable = s; }
    std::shared_ptr<ofAbstractParameter> newReference() const override { return std::make_shared<ofParameterGroup>(*this); }
    ofEvent<ofAbstractParameter>& parameterChangedE() { return obj_->changedE; }
    bool isSameAs(const ofParameterGroup& other) const { return obj_ == other.obj_; }

protected:
    void addParent(const std::shared_ptr<GroupData>& parent) override { obj_->parents.push_back(parent); }

private:
    std::shared_ptr<GroupData> obj_;
};

template <class T> class ofParameter : public ofAbstractParameter {
    struct Value {
        T value{};
        T min{};
        T max{};
        std::string name;
        ofEvent<T> changedE;
        bool notifying = false;
        bool serializable = true;
        std::vector<std::weak_ptr<GroupData>> parents;
    };

public:
    ofParameter() : obj_(std::make_shared<Value>()) {}
    ofParameter(const std::string& name, const T& v) : ofParameter() { obj_->name = name; obj_->value = v; }
    ofParameter(const std::string& name, const T& v, const T& min, const T& max) : ofParameter(name, v) {
        obj_->min = min;
        obj_->max = max;
    }

    const T& get() const { return obj_->value; }
    operator const T&() const { return obj_->value; }

    // The notifying setter.
    ofParameter& set(const T& v) { eventsSetValue(v); return *this; }
    ofParameter& operator=(const T& v) { eventsSetValue(v); return *this; }
    // Name, then the value through the notifying setter, then the range.
    ofParameter& set(const std::string& name, const T& v, const T& min, const T& max) {
        setName(name);
        eventsSetValue(v);
        setMin(min);
        setMax(max);
        return *this;
    }
    void eventsSetValue(const T& v) {
        if (obj_->notifying) {
            obj_->value = v;
            return;
        }
        auto keep = obj_;  // the storage outlives this call even if a listener drops handles
        keep->notifying = true;
        keep->value = v;
        T copy = keep->value;
        keep->changedE.notify(copy);
        notifyParents(keep->parents, *this);
        keep->notifying = false;
    }
    // Stores the value without notifying anyone.
    void setWithoutEventNotifications(const T& v) { obj_->value = v; }

    void setMin(const T& v) { obj_->min = v; }
    void setMax(const T& v) { obj_->max = v; }
    const T& getMin() const { return obj_->min; }
    const T& getMax() const { return obj_->max; }

    ofEvent<T>& parameterChangedE() { return obj_->changedE; }
    template <class Obj, class M> void addListener(Obj* obj, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
        obj_->changedE.add(obj, method, priority);
    }
    template <class Obj, class M> void removeListener(Obj* obj, M method) { obj_->changedE.remove(obj, method); }

    std::string getName() const override { return obj_->name; }
    void setName(const std::string& name) override { obj_->name = name; }
    std::string toString() const override {
        std::ostringstream out;
        if constexpr (std::is_same_v<T, bool>) out << (obj_->value ? 1 : 0);
        else out << obj_->value;
        return out.str();
    }
    bool fromString(const std::string& text) override {
        std::istringstream in(text);
        T v{};
        if constexpr (std::is_same_v<T, bool>) {
            long n = 0;
            if (!(in >> n)) return false;
            v = (n != 0);
        } else {
            if (!(in >> v)) return false;
        }
        eventsSetValue(v);
        return true;
    }
    bool isSerializable() const override { return obj_->serializable; }
    void setSerializable(bool s) override { obj_->serializable = s; }
    std::shared_ptr<ofAbstractParameter> newReference() const override { return std::make_shared<ofParameter<T>>(*this); }
    bool isSameAs(const ofParameter<T>& other) const { return obj_ == other.obj_; }

protected:
    void addParent(const std::shared_ptr<GroupData>& parent) override { obj_->parents.push_back(parent); }

private:
    std::shared_ptr<Value> obj_;
};
