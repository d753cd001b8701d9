#pragma once
// Guarded late-bound calls: every call of TKxVariant swallows any failure and yields the
// empty value (or false, or no effect), so long chains of document steps degrade quietly.

#include "foundation/Kxautomation.h"

namespace praxel {

class TKxVariant {
public:
    TKxVariant() = default;
    TKxVariant(const AutomationValue& value) : value_(value) {}

    const AutomationValue& Value() const { return value_; }
    bool IsEmpty() const { return value_.IsEmpty(); }

    // Property get, without or with one integer argument (as Item(i) of a collection).
    TKxVariant Get(const QString& name) const;
    TKxVariant Get(const QString& name, int32_t index) const;
    // Property put of value, passed unchanged; a failure leaves the property as it was.
    void Set(const QString& name, const AutomationValue& value) const;
    // Method calls without, with one, or with two integer arguments (Range(start, end)).
    TKxVariant Exec(const QString& name) const;
    TKxVariant Exec(const QString& name, const AutomationValue& argument) const;
    TKxVariant Exec(const char* name, int32_t first, int32_t second) const;
    // Method call whose result is dropped: true when it returned normally.
    bool TryExec(const QString& name) const;

    // Reading the held value (not guarded: an object converts through its default member).
    int32_t ToInt() const { return value_.ToInt(); }
    bool ToBool() const { return value_.ToBool(); }
    double ToDouble() const { return value_.ToDouble(); }
    QString ToText() const { return value_.ToText(); }
    TKxVariant operator!() const { return TKxVariant(value_.Not()); }

private:
    TKxVariant Guarded(const QString& name, InvokeKind kind, const AutomationArgs& args) const;

    AutomationValue value_;
};

}  // namespace praxel
