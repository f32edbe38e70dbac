/*
 * Escapes parameter names for settings files and passes a parameter's change up through all the
 * groups that hold it.
 */
#include "ofParameter.h"

std::string ofAbstractParameter::escape(const std::string& name) {
    if (name.empty()) return "UnknownName";
    std::string out = name;
    for (char& c : out) {
        switch (c) {
            case ' ': case '<': case '>': case '{': case '}': case '[': case ']':
            case ',': case '(': case ')': case '/': case '\\': case '.':
                c = '_';
                break;
            default:
                break;
        }
    }
    return out;
}

std::string ofAbstractParameter::getEscapedName() const { return escape(getName()); }

void ofAbstractParameter::notifyParents(const std::vector<std::weak_ptr<GroupData>>& parents, ofAbstractParameter& changed) {
    for (const auto& weak : parents) {
        auto group = weak.lock();
        if (!group) continue;
        group->changedE.notify(changed);
        // Recurses up this group's own parents, so for a parameter two groups deep the inner group
        // is told first, then the outer.
        notifyParents(group->parents, changed);
    }
}

void ofParameterGroup::add(ofAbstractParameter& p) {
    // The parent link is weak, so p never keeps the group alive.
    p.addParent(obj_);
    obj_->parameters.push_back(p.newReference());
}
