#pragma once
// Late-bound automation: values, objects reached by member name, and the error a failing
// call raises. The word processor engine's objects implement AutomationObject; callers
// reach them either through plain calls on an AutomationValue (which raise) or through
// TKxVariant (which never raises).

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

namespace praxel {

class AutomationObject;
class AutomationValue;
using AutomationArgs = std::vector<AutomationValue>;

// Raised by a plain call that fails: unknown member, wrong arguments, a failure of the
// object itself, or a call on a value that holds no object.
class AutomationError : public std::runtime_error {
public:
    explicit AutomationError(const QString& message);
    QString Message() const { return message_; }

private:
    QString message_;
};

// One value as late-bound calls pass it: empty, 32-bit integer, boolean, double, text or
// an automation object (shared; copying the value shares the object).
class AutomationValue {
public:
    enum class Kind { Empty, Integer, Boolean, Double, Text, Object };

    AutomationValue() = default;
    AutomationValue(int32_t value) : data_(value) {}
    AutomationValue(bool value) : data_(value) {}
    AutomationValue(double value) : data_(value) {}
    AutomationValue(const QString& value) : data_(value) {}
    AutomationValue(const char* utf8) : data_(QString::fromUtf8(utf8)) {}
    AutomationValue(std::shared_ptr<AutomationObject> object);

    Kind kind() const { return static_cast<Kind>(data_.index()); }
    bool IsEmpty() const { return kind() == Kind::Empty; }
    bool IsObject() const { return kind() == Kind::Object; }

    // Conversions as callers read values: empty reads as 0, false, 0.0 and "".
    // An object converts through its default member (the empty name).
    // Text that is not a number raises AutomationError when read as a number.
    int32_t ToInt() const;
    bool ToBool() const;
    double ToDouble() const;
    QString ToText() const;
    // The held object; raises when the value holds none.
    std::shared_ptr<AutomationObject> ToObject() const;

    // Logical NOT as automation variants define it: bitwise on integers (so the NOT of
    // empty, read as 0, is the integer -1), logical on booleans.
    AutomationValue Not() const;

    // Plain calls: made directly on the held object, raising AutomationError on failure.
    AutomationValue Get(const QString& name, const AutomationArgs& args = {}) const;
    void Put(const QString& name, const AutomationValue& value) const;
    AutomationValue Call(const QString& name, const AutomationArgs& args = {}) const;
    template <class... Args>
    AutomationValue CallWith(const QString& name, Args&&... args) const
    {
        return Call(name, AutomationArgs{AutomationValue(std::forward<Args>(args))...});
    }

private:
    std::variant<std::monostate, int32_t, bool, double, QString, std::shared_ptr<AutomationObject>> data_;
};

enum class InvokeKind { Get, Put, Method };

// An object reached by member name. Invoke is the one dispatch entry point: a property
// get, a property put (the value is the last argument) or a method call, by name without
// regard to case, with positional arguments. Unknown members and failures raise
// AutomationError.
class AutomationObject {
public:
    virtual ~AutomationObject() = default;
    virtual AutomationValue Invoke(const QString& name, InvokeKind kind, const AutomationArgs& args) = 0;
};

// A member of an object's dispatch table. `get` serves property gets and method calls
// alike (callers reach properties either way); `put` receives the value as the last
// argument. Either may be null when the member does not support that kind of call.
template <class T>
struct AutomationMember {
    const char* name;
    AutomationValue (*get)(T& self, const AutomationArgs& args);
    void (*put)(T& self, const AutomationArgs& args);
};

namespace automation_detail {
bool SameName(const QString& name, const char* memberName);
[[noreturn]] void RaiseUnknown(const QString& name);
[[noreturn]] void RaiseUnsupported(const QString& name, InvokeKind kind);
[[noreturn]] void RaiseFailed(const QString& name, const char* what);
}  // namespace automation_detail

// Looks name up in members and runs it; every failure leaves as AutomationError.
template <class T, size_t N>
AutomationValue DispatchMember(T& self, const AutomationMember<T> (&members)[N], const QString& name,
                               InvokeKind kind, const AutomationArgs& args)
{
    const AutomationMember<T>* found = nullptr;
    for (const AutomationMember<T>& candidate : members) {
        if (automation_detail::SameName(name, candidate.name)) {
            found = &candidate;
            break;
        }
    }
    if (!found)
        automation_detail::RaiseUnknown(name);
    const AutomationMember<T>& member = *found;
    try {
        if (kind == InvokeKind::Put) {
            if (!member.put || args.empty())
                automation_detail::RaiseUnsupported(name, kind);
            member.put(self, args);
            return {};
        }
        if (!member.get)
            automation_detail::RaiseUnsupported(name, kind);
        return member.get(self, args);
    } catch (const AutomationError&) {
        throw;
    } catch (const std::exception& error) {
        automation_detail::RaiseFailed(name, error.what());
    }
}

// Reading positional arguments inside a member: a missing one raises AutomationError.
const AutomationValue& RequireArg(const AutomationArgs& args, size_t index);
// The value of a property put (its last argument).
const AutomationValue& PutValue(const AutomationArgs& args);

}  // namespace praxel
